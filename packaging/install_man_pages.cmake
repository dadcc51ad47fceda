# Run at install time (cmake --install, and so the Debian package's build):
# writes the manual pages with the places of the sample issue, the VGA
# program and the documentation under the prefix they are installed to, and
# installs them compressed, as Debian keeps manual pages.
# The Italian pages, translated at build time into man_translated_dir
# (po/), go to man/it/man1 under their English names.
#   in:  man_source_dir, man_translated_dir, man_build_dir, man_dir, sample_issue_dir,
#        vga_program_dir, doc_dir, contact, version

# absolute(VAR PATH): VAR is PATH, under the install prefix when relative.
function(absolute var path)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_INSTALL_PREFIX}/${path}")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
absolute(LUNACIECA_SAMPLE_ISSUE "${sample_issue_dir}")
absolute(LUNACIECA_VGA_PROGRAM "${vga_program_dir}/lunacieca-vga")
absolute(LUNACIECA_DOC_DIR "${doc_dir}")
set(LUNACIECA_CONTACT "${contact}")
set(PROJECT_VERSION "${version}")
absolute(man_dir "${man_dir}")
# A folder of its own for each destination, so that installs at once into
# different places do not write the same files.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(man_build_dir "${man_build_dir}/${destination}")
# install_page(SOURCE NAME SECTION): SOURCE with the places filled in,
# compressed, installed as MAN_DIR/SECTION/NAME.gz.
function(install_page source name section)
  set(made "${man_build_dir}/${section}/${name}")
  configure_file("${source}" "${made}" @ONLY)
  # -n: no name or time stamp in the archive, so a build repeats byte for byte.
  execute_process(COMMAND gzip -9nf "${made}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${made}")
  endif()
  file(INSTALL "${made}.gz" DESTINATION "${man_dir}/${section}")
endfunction()
foreach(page lunacieca lunacieca-issue)
  install_page("${man_source_dir}/${page}.1" ${page}.1 man1)
  install_page("${man_translated_dir}/${page}.it.1" ${page}.1 it/man1)
endforeach()
