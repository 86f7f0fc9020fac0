# Copies each file of SOURCES (a list) into DESTINATION unless a file of that name is there, so
# that a book the user has edited, or a picture put there by hand, is never overwritten.
file(MAKE_DIRECTORY "${DESTINATION}")
foreach(source IN LISTS SOURCES)
  get_filename_component(name "${source}" NAME)
  if(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY_FILE "${source}" "${DESTINATION}/${name}")
    message(STATUS "${name} placed in ${DESTINATION}")
  endif()
endforeach()
