# Writes the files of FROM (the DOS program and the article files) to a new
# 1.44 MB floppy image IMAGE with mtools' MFORMAT and MCOPY.  The image
# appears whole or not at all: it is made beside IMAGE and renamed.
#   in: MFORMAT, MCOPY, FROM, IMAGE
if(NOT MFORMAT OR NOT MCOPY)
  message(FATAL_ERROR "the floppy image needs mtools' mformat and mcopy "
                      "(apt-get install mtools)")
endif()
file(GLOB files ${FROM}/*)
if(NOT files)
  message(FATAL_ERROR "no DOS program in ${FROM}")
endif()
set(partial ${IMAGE}.partial)
file(REMOVE ${partial})
# mtools checks no geometry of its own configuration for an image file.
set(ENV{MTOOLS_SKIP_CHECK} 1)
execute_process(COMMAND ${MFORMAT} -C -i ${partial} -f 1440 -v LUNACIECA ::
                RESULT_VARIABLE status)
if(status EQUAL 0)
  execute_process(COMMAND ${MCOPY} -i ${partial} -m ${files} ::/ RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  file(REMOVE ${partial})
  message(FATAL_ERROR "could not write the floppy image ${IMAGE}")
endif()
file(RENAME ${partial} ${IMAGE})
