# Run at install time (cmake --install, and so the Debian package's build):
# writes the manual pages with the places of the sample issue, the VGA
# program and the documentation under the prefix they are installed to, and
# installs them compressed, as Debian keeps manual pages.
#   in:  man_source_dir, man_build_dir, man_dir, sample_issue_dir, vga_program_dir,
#        doc_dir, contact, version
if(IS_ABSOLUTE "${sample_issue_dir}")
  set(LUNACIECA_SAMPLE_ISSUE "${sample_issue_dir}")
else()
  set(LUNACIECA_SAMPLE_ISSUE "${CMAKE_INSTALL_PREFIX}/${sample_issue_dir}")
endif()
if(IS_ABSOLUTE "${vga_program_dir}")
  set(LUNACIECA_VGA_PROGRAM "${vga_program_dir}/lunacieca-vga")
else()
  set(LUNACIECA_VGA_PROGRAM "${CMAKE_INSTALL_PREFIX}/${vga_program_dir}/lunacieca-vga")
endif()
if(IS_ABSOLUTE "${doc_dir}")
  set(LUNACIECA_DOC_DIR "${doc_dir}")
else()
  set(LUNACIECA_DOC_DIR "${CMAKE_INSTALL_PREFIX}/${doc_dir}")
endif()
set(LUNACIECA_CONTACT "${contact}")
set(PROJECT_VERSION "${version}")
if(NOT IS_ABSOLUTE "${man_dir}")
  set(man_dir "${CMAKE_INSTALL_PREFIX}/${man_dir}")
endif()
# A folder of its own for each destination, so that installs at once into
# different places do not write the same files.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(man_build_dir "${man_build_dir}/${destination}")
foreach(page lunacieca.1 lunacieca-issue.1)
  configure_file("${man_source_dir}/${page}" "${man_build_dir}/${page}" @ONLY)
  # -n: no name or time stamp in the archive, so a build repeats byte for byte.
  execute_process(COMMAND gzip -9nf "${man_build_dir}/${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${man_build_dir}/${page}")
  endif()
  file(INSTALL "${man_build_dir}/${page}.gz" DESTINATION "${man_dir}/man1")
endforeach()
