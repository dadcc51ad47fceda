# Writes the web page's files beside the script and the module that the
# compiler made in OUT:
#   index.html         from index.html.in, with the names of the files it loads
#   page.js            the page's own script, its parts joined in one scope
#   F??.LC             the issue's article files, from ISSUE
#   fonts/NAME.psf     the console fonts the renderer takes its glyphs from,
#                      unpacked from FONT_DIR (the browser has no gzip of its own
#                      that every browser offers, and the module carries none):
#                      of those found, only the ones FONT_PICKER (the host
#                      build's packaging/page_fonts) says draw a code, so that a
#                      fallback font comes only where the first leaves a code
#                      without its glyph
#   fonts/lunacieca-vga.woff  the reading view's font, from READING_FONT, where
#                      the host build made it, with its notice
#   fonts.txt, GPL-2.txt
#                      the fonts' licence notice and where their source is, and
#                      the licence itself, from LICENCE_DIR (Debian's
#                      common-licenses); the page links to the notice
#   manifest.webmanifest, icon-192.png, icon-512.png
#                      what a browser needs to put the page on a home screen;
#                      the icons are the program's own, drawn by the host
#                      build's ICON_MAKER (packaging/make_icons.cpp)
#   service-worker.js  from service-worker.js.in, with every file above and
#                      its SHA-256, which keeps the page for offline use
# Run as: cmake -DSOURCE=... -DOUT=... -DISSUE=... -DFONT_DIR=... -DICON_MAKER=...
#               -DFONT_PICKER=... [-DLICENCE_DIR=...] [-DREADING_FONT=...]
#               -P pack_page.cmake
cmake_minimum_required(VERSION 3.25)

# The fonts in the order the renderer takes each glyph from them: the VGA's
# own letters where console-data is installed, then two fonts every Debian
# console has; and the Debian package each comes from, with its source
# package.  All three are under the GNU General Public License, version 2.
set(font_names default8x16 FullGreek-VGA16 Uni2-VGA16)
set(font_package_default8x16 "console-data (source package console-data)")
set(font_package_FullGreek-VGA16 "console-setup-linux (source package console-setup)")
set(font_package_Uni2-VGA16 "console-setup-linux (source package console-setup)")
set(font_source_default8x16 "https://sources.debian.org/src/console-data/")
set(font_source_FullGreek-VGA16 "https://sources.debian.org/src/console-setup/")
set(font_source_Uni2-VGA16 "https://sources.debian.org/src/console-setup/")
if(NOT DEFINED LICENCE_DIR)
  set(LICENCE_DIR /usr/share/common-licenses)
endif()
# The page's script, in the order of its parts (page.js last).
set(script_parts page_words.js page_picture.js page_text.js page_touch.js page_loading.js
                 page_place.js page_search.js page_reading.js page.js)
set(icon_sizes 192 512)

# The article files: every name the reader may open (F11.LC to F54.LC and
# F99.LC, in any case), as the host build made them.
if(NOT IS_DIRECTORY "${ISSUE}")
  message(FATAL_ERROR "web page: no issue in ${ISSUE}; build the sample issue first "
                      "(make web does)")
endif()
file(GLOB candidates RELATIVE "${ISSUE}" "${ISSUE}/*")
set(issue_files)
foreach(name IN LISTS candidates)
  string(TOUPPER "${name}" upper)
  if(upper MATCHES "^F[1-9][1-9]\\.LC$" AND NOT IS_DIRECTORY "${ISSUE}/${name}")
    list(APPEND issue_files "${name}")
  endif()
endforeach()
list(SORT issue_files)
if(NOT issue_files)
  message(FATAL_ERROR "web page: no article files in ${ISSUE}")
endif()

# Article files left from an earlier issue go.
file(GLOB old RELATIVE "${OUT}" "${OUT}/*")
foreach(name IN LISTS old)
  string(TOUPPER "${name}" upper)
  if(upper MATCHES "^F[1-9][1-9]\\.LC$" AND NOT name IN_LIST issue_files)
    file(REMOVE "${OUT}/${name}")
  endif()
endforeach()
foreach(name IN LISTS issue_files)
  file(COPY_FILE "${ISSUE}/${name}" "${OUT}/${name}" ONLY_IF_DIFFERENT)
endforeach()

# The fonts, unpacked; then only those that draw a code are kept.
file(MAKE_DIRECTORY "${OUT}/fonts")
set(found_fonts)
set(unpacked_files)
foreach(font IN LISTS font_names)
  set(packed "${FONT_DIR}/${font}.psf.gz")
  set(plain "${FONT_DIR}/${font}.psf")
  set(unpacked "${OUT}/fonts/${font}.psf.new")
  if(EXISTS "${packed}")
    execute_process(COMMAND gzip -dc "${packed}" OUTPUT_FILE "${unpacked}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      file(REMOVE "${unpacked}")
      message(FATAL_ERROR "web page: cannot unpack the font ${packed}")
    endif()
  elseif(EXISTS "${plain}")
    file(COPY_FILE "${plain}" "${unpacked}")
  else()
    continue()
  endif()
  list(APPEND found_fonts "${font}")
  list(APPEND unpacked_files "${unpacked}")
endforeach()
# The reading view's web font, drawn by the host build from the VGA font
# (packaging/make_web_font.cpp), where it made one; else the view is in
# the browser's monospace font.
set(READING_FONT_FACE "")
set(reading_font_files)
if(READING_FONT AND EXISTS "${READING_FONT}")
  file(COPY_FILE "${READING_FONT}" "${OUT}/fonts/lunacieca-vga.woff" ONLY_IF_DIFFERENT)
  get_filename_component(reading_font_dir "${READING_FONT}" DIRECTORY)
  if(EXISTS "${reading_font_dir}/lunacieca-vga.LICENCE")
    file(COPY_FILE "${reading_font_dir}/lunacieca-vga.LICENCE"
         "${OUT}/fonts/lunacieca-vga.LICENCE" ONLY_IF_DIFFERENT)
    list(APPEND reading_font_files fonts/lunacieca-vga.LICENCE)
  endif()
  list(APPEND reading_font_files fonts/lunacieca-vga.woff)
  set(READING_FONT_FACE
      "@font-face { font-family: \"LunaCiecaVGA\"; src: url(\"fonts/lunacieca-vga.woff\"); }")
else()
  file(REMOVE "${OUT}/fonts/lunacieca-vga.woff" "${OUT}/fonts/lunacieca-vga.LICENCE")
endif()
if(NOT found_fonts)
  message(FATAL_ERROR "web page: none of the fonts ${font_names} is in ${FONT_DIR} "
                      "(Debian's console-setup-linux package has them)")
endif()
if(NOT EXISTS "${FONT_PICKER}")
  file(REMOVE ${unpacked_files})
  message(FATAL_ERROR "web page: no ${FONT_PICKER} to choose the fonts; build it first "
                      "(make web does)")
endif()
execute_process(COMMAND "${FONT_PICKER}" ${unpacked_files}
                RESULT_VARIABLE status OUTPUT_VARIABLE needed ERROR_VARIABLE why)
if(NOT status EQUAL 0)
  file(REMOVE ${unpacked_files})
  message(FATAL_ERROR "web page: the fonts could not be read: ${why}")
endif()
set(font_files)
set(carried_fonts)
foreach(font IN LISTS font_names)
  set(unpacked "${OUT}/fonts/${font}.psf.new")
  string(FIND "${needed}" "${unpacked}\n" at)
  if(font IN_LIST found_fonts AND at GREATER_EQUAL 0)
    file(COPY_FILE "${unpacked}" "${OUT}/fonts/${font}.psf" ONLY_IF_DIFFERENT)
    list(APPEND font_files "fonts/${font}.psf")
    list(APPEND carried_fonts "${font}")
  else()
    # A font no code needs, or one left from an earlier build.
    file(REMOVE "${OUT}/fonts/${font}.psf")
  endif()
  file(REMOVE "${unpacked}")
endforeach()

# What the page says of the fonts it carries: their licence and where
# their source is, and the licence's text.
set(FONT_LINES "")
foreach(font IN LISTS carried_fonts)
  string(APPEND FONT_LINES "  fonts/${font}.psf\n"
                           "    from the Debian package ${font_package_${font}}\n"
                           "    source: ${font_source_${font}}\n")
endforeach()
configure_file("${SOURCE}/fonts.txt.in" "${OUT}/fonts.txt" @ONLY)
if(NOT EXISTS "${LICENCE_DIR}/GPL-2")
  message(FATAL_ERROR "web page: no ${LICENCE_DIR}/GPL-2, the licence of the fonts it carries "
                      "(Debian's base-files has it)")
endif()
file(COPY_FILE "${LICENCE_DIR}/GPL-2" "${OUT}/GPL-2.txt" ONLY_IF_DIFFERENT)

# Writes `text` to `path` only if it differs, so that the file keeps its
# time.
function(write_if_different path text)
  file(WRITE "${path}.new" "${text}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()

# The page itself.  configure_file writes only what changed.
list(JOIN issue_files " " ISSUE_FILES)
list(JOIN font_files " " FONT_FILES)
configure_file("${SOURCE}/index.html.in" "${OUT}/index.html" @ONLY)
# The lines that hold only a comment stay in the sources: the page carries
# the code alone (no part has a string of several lines for this to cut).
list(JOIN script_parts ", " part_names)
set(script "// The page's script, made from ${part_names}.\n(function () {\n'use strict';\n")
foreach(part IN LISTS script_parts)
  file(READ "${SOURCE}/${part}" text)
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
  string(APPEND script "\n// ---- ${part}${text}")
endforeach()
string(APPEND script "})();\n")
write_if_different("${OUT}/page.js" "${script}")
configure_file("${SOURCE}/manifest.webmanifest" "${OUT}/manifest.webmanifest" COPYONLY)

# The icons: the program's own, as the desktop has them, drawn for these
# sizes.
if(NOT EXISTS "${ICON_MAKER}")
  message(FATAL_ERROR "web page: no ${ICON_MAKER} to draw the icons; build it first "
                      "(make web does)")
endif()
set(drawn "${OUT}/icons.new")
file(REMOVE_RECURSE "${drawn}")
execute_process(COMMAND "${ICON_MAKER}" "${drawn}" ${icon_sizes}
                RESULT_VARIABLE status ERROR_VARIABLE why)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${drawn}")
  message(FATAL_ERROR "web page: the icons could not be drawn: ${why}")
endif()
foreach(size IN LISTS icon_sizes)
  file(COPY_FILE "${drawn}/${size}x${size}/apps/lunacieca.png" "${OUT}/icon-${size}.png"
       ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${drawn}")

# The service worker, with every file it keeps (the large icon only a home
# screen asks for, once) and their hashes; the hash of the list and of the
# worker's own code is the version.
set(kept index.html page.js lunacieca.js lunacieca.wasm manifest.webmanifest icon-192.png
         fonts.txt GPL-2.txt ${font_files} ${reading_font_files} ${issue_files})
set(PAGE_FILES "")
set(listing "")
foreach(name IN LISTS kept)
  file(SHA256 "${OUT}/${name}" hash)
  string(APPEND PAGE_FILES "  ['${name}', '${hash}'],\n")
  string(APPEND listing "${name} ${hash}\n")
endforeach()
file(READ "${SOURCE}/service-worker.js.in" worker)
string(SHA256 PAGE_VERSION "${listing}${worker}")
string(SUBSTRING "${PAGE_VERSION}" 0 16 PAGE_VERSION)
string(REGEX REPLACE ",\n$" "" PAGE_FILES "${PAGE_FILES}")
configure_file("${SOURCE}/service-worker.js.in" "${OUT}/service-worker.js" @ONLY)
