// Typed values: what controls answer to GetValue and take with SetValue, and what the value
// messages (2, 3, 4, 15, 61) carry. A type code names the layout.
#pragma once

#include "QRRGB48.h"
#include "QRTypes.h"

constexpr TQRFourCC kGWTypeBoolean = 'bool';     // uint8
constexpr TQRFourCC kGWTypeShort = 'in16';       // int16
constexpr TQRFourCC kGWTypeLong = 'in32';        // int32
constexpr TQRFourCC kGWTypeFloat = 're32';       // float
constexpr TQRFourCC kGWTypeDouble = 're64';      // double
constexpr TQRFourCC kGWTypeString = 'str ';      // a TQRString
constexpr TQRFourCC kGWTypeColor = 'colo';       // TQRRGB48
constexpr TQRFourCC kGWTypeRGBColor = 'RGBc';    // three floats
constexpr TQRFourCC kGWTypeGradient = 'grad';    // a gradient
constexpr TQRFourCC kGWTypeLongRange = 'mi32';   // int32 minimum and maximum
constexpr TQRFourCC kGWTypeFloatRange = 'mr32';  // float minimum and maximum
constexpr TQRFourCC kGWTypeVector2 = 'vec2';     // two floats
constexpr TQRFourCC kGWTypeVector3 = 'vec3';     // three floats
constexpr TQRFourCC kGWTypeLongPair = 'mcpi';    // a range as two int32
constexpr TQRFourCC kGWTypeFloatPair = 'mcpr';   // a range as two floats
constexpr TQRFourCC kGWTypeScrollInfo = 'sinf';  // scroll parts
constexpr TQRFourCC kGWTypeAction = 'actn';      // popups: a menu command

// A type code and a value of that type. Small values are held in place; strings, gradients
// and scroll information are pointed to.
struct TGWTypedValue {
    TQRFourCC type = 0;
    union {
        uint8 boolean;
        int16 shortValue;
        int32 longValue;
        float floatValue;
        double doubleValue;
        float floats[3];
        int32 longs[2];
        TQRRGB48 color;
    };
    const void* object = nullptr;

    TGWTypedValue() : doubleValue(0) {}

    static TGWTypedValue Long(int32 value)
    {
        TGWTypedValue v;
        v.type = kGWTypeLong;
        v.longValue = value;
        return v;
    }
};
