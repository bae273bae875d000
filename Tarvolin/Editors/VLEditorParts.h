// The part classes of the resource editors, registered from start-up after the framework's.
#pragma once

void VLRegisterEditorParts();
