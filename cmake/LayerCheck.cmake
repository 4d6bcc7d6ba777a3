# Configure-time checks of the layering: which libraries a target may link,
# and which headers a layer's files may include. A breach stops the
# configure with the file or target that breaks the rule.

# Every library Target links, through the targets it links, into OutVar.
function(kelvo_linked_libraries Target OutVar)
  set(seen "")
  set(queue ${Target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(TARGET ${current})
      get_target_property(aliased ${current} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libs ${current} ${property})
        if(libs)
          foreach(lib IN LISTS libs)
            # $<LINK_ONLY:x> and the like: the library inside counts too.
            string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" lib "${lib}")
            list(APPEND queue ${lib})
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
  list(REMOVE_ITEM seen ${Target})
  set(${OutVar} ${seen} PARENT_SCOPE)
endfunction()

# Stops when Target links anything whose name matches Pattern.
function(kelvo_forbid_links Target Pattern Why)
  if(NOT TARGET ${Target})
    return()
  endif()
  kelvo_linked_libraries(${Target} libs)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "${Pattern}")
      message(FATAL_ERROR "${Target} links ${lib}: ${Why}")
    endif()
  endforeach()
endfunction()

# The layers of src/, each using only the layers after it.
set(KELVO_LAYERS app ui automation input chatparse zones platform common)

# Stops when a file under src/ includes a layer above its own, or a header
# of Qt, X11, the sound libraries, libcurl, libxml2 or libxslt outside the
# places that wrap them.
function(kelvo_check_includes SourceDir)
  file(GLOB_RECURSE files RELATIVE ${SourceDir} ${SourceDir}/*.h ${SourceDir}/*.cpp)
  foreach(file IN LISTS files)
    string(REGEX MATCH "^[a-z]+" layer "${file}")
    list(FIND KELVO_LAYERS "${layer}" rank)
    if(rank LESS 0)
      continue()
    endif()
    file(STRINGS ${SourceDir}/${file} includes REGEX "^#include [<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "^#include \"([a-z]+)/")
        list(FIND KELVO_LAYERS "${CMAKE_MATCH_1}" used)
        if(used GREATER_EQUAL 0 AND used LESS rank)
          message(FATAL_ERROR "src/${file}: ${layer}/ may not use ${CMAKE_MATCH_1}/ (${line})")
        endif()
      elseif(line MATCHES "^#include <(Q[A-Za-z]*|qt)" AND NOT layer MATCHES "^(app|ui)$")
        message(FATAL_ERROR "src/${file}: only ui/ and app/ use Qt (${line})")
      elseif(line MATCHES "^#include <X11/" AND NOT file MATCHES "^platform/linux/X11")
        message(FATAL_ERROR "src/${file}: only the X11 backend uses X11 (${line})")
      elseif(line MATCHES "^#include <(canberra.h|pulse/)"
             AND NOT file MATCHES "^platform/linux/LinuxSound")
        message(FATAL_ERROR "src/${file}: only the sound backend uses the sound libraries (${line})")
      elseif(line MATCHES "^#include <curl/" AND NOT file MATCHES "^platform/linux/CurlHttp")
        message(FATAL_ERROR "src/${file}: only the HTTP backend uses libcurl (${line})")
      elseif(line MATCHES "^#include <httplib.h>")
        message(FATAL_ERROR "src/${file}: only the mob service in tools/ uses cpp-httplib (${line})")
      elseif(line MATCHES "^#include <(libxml|libxslt|libexslt)/"
             AND NOT file MATCHES "^zones/Mob(Info|Xml)")
        message(FATAL_ERROR "src/${file}: only the mob information store uses XML (${line})")
      endif()
    endforeach()
  endforeach()
endfunction()

function(kelvo_check_layers)
  kelvo_check_includes(${PROJECT_SOURCE_DIR}/src)
  set(outside "Qt6::|^X11::|^CURL::|LibXml2|LibXslt|httplib|kelvo_x11|kelvo_http|kelvo_mobinfo|kelvo_mobservice|kelvo_ui")
  set(audio "KelvoAudio|kelvo_sound")
  kelvo_forbid_links(kelvo_core "${outside}|${audio}"
                     "the core links no Qt, X11, sound, network or XML library")
  kelvo_forbid_links(kelvo-stats "${outside}|${audio}"
                     "kelvo-stats links only the core: no Qt, X11, sound, network or XML library")
  kelvo_forbid_links(kelvo_mobinfo "Qt6::|kelvo_ui|httplib|kelvo_mobservice"
                     "the mob store links no Qt, and its HTTP is the platform's")
  foreach(layer common platform input chatparse zones tools automation)
    kelvo_forbid_links(kelvo_${layer}_tests "${outside}"
                       "the core's tests link no Qt, X11, network or XML library")
  endforeach()
  # Only the platform's tests, which try the sound backend, link sound.
  foreach(layer common input chatparse zones tools automation)
    kelvo_forbid_links(kelvo_${layer}_tests "${audio}" "only the platform's tests link sound")
  endforeach()
endfunction()
