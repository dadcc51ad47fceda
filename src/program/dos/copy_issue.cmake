# Copies the article files of FROM to TO under their DOS names (upper case,
# 8.3): F11.lc becomes F11.LC.
file(GLOB articles ${FROM}/*)
foreach(article IN LISTS articles)
  get_filename_component(name ${article} NAME)
  string(TOUPPER ${name} dos_name)
  if(NOT dos_name MATCHES "^[A-Z0-9_]+\\.[A-Z0-9]+$")
    continue()
  endif()
  file(COPY_FILE ${article} ${TO}/${dos_name} ONLY_IF_DIFFERENT)
endforeach()
