# Writes the web page's files beside the script and the module that the
# compiler made in OUT:
#   index.html         from index.html.in, with the names of the files it loads
#   page.js            the page's own script
#   F??.LC             the issue's article files, from ISSUE
#   fonts/NAME.psf     the console fonts the renderer takes its glyphs from,
#                      unpacked from FONT_DIR (the browser has no gzip of its own
#                      that every browser offers, and the module carries none)
# Run as: cmake -DSOURCE=... -DOUT=... -DISSUE=... -DFONT_DIR=... -P pack_page.cmake
cmake_minimum_required(VERSION 3.25)

# The fonts in the order the renderer takes each glyph from them.
set(font_names FullGreek-VGA16 Uni2-VGA16)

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

# The fonts, unpacked.
file(MAKE_DIRECTORY "${OUT}/fonts")
set(font_files)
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
  file(COPY_FILE "${unpacked}" "${OUT}/fonts/${font}.psf" ONLY_IF_DIFFERENT)
  file(REMOVE "${unpacked}")
  list(APPEND font_files "fonts/${font}.psf")
endforeach()
if(NOT font_files)
  message(FATAL_ERROR "web page: none of the fonts ${font_names} is in ${FONT_DIR} "
                      "(Debian's console-setup-linux package has them)")
endif()

# The page itself.  configure_file writes only what changed.
list(JOIN issue_files " " ISSUE_FILES)
list(JOIN font_files " " FONT_FILES)
configure_file("${SOURCE}/index.html.in" "${OUT}/index.html" @ONLY)
configure_file("${SOURCE}/page.js" "${OUT}/page.js" COPYONLY)
