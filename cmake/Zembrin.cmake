# Shared build rules: which files belong to which half, and the flags of our own code.

# zembrin_glob(<var> EXCLUDE_WIN|ONLY_WIN <folders...>)
# Files ending in _win.cpp are the Win32 shell; every other .cpp is the portable core.
function(zembrin_glob var mode)
  set(result "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  if(mode STREQUAL "EXCLUDE_WIN")
    list(FILTER result EXCLUDE REGEX "_win\\.cpp$")
  else()
    list(FILTER result INCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# Flags for the targets made of our own code (not for googletest).
function(zembrin_our_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WINVER=0x0601 _WIN32_WINNT=0x0601)
  endif()
endfunction()

if(ZEMBRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Every executable is static: nothing but system DLLs beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
