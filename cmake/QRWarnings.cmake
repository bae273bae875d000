# Warnings for our own targets only; third-party headers come in as SYSTEM.
function(qr_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Werror -Wno-multichar -Wnon-virtual-dtor
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
endfunction()

# One static library from every source file in the given folders.
function(qr_library name)
  cmake_parse_arguments(QL "" "" "DIRS;LINK" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS QL_DIRS)
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/QRCore/PublicAPI)
  target_link_libraries(${name} PUBLIC ${QL_LINK})
  if(QR_MEMMGR_DIRECT)
    target_compile_definitions(${name} PUBLIC QR_MEMMGR_DIRECT=1)
  endif()
  qr_target_warnings(${name})
endfunction()
