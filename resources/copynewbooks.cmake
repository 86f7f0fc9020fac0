# Copies each book of SOURCES (a list) into DESTINATION unless a file of that name is there.
file(MAKE_DIRECTORY "${DESTINATION}")
foreach(source IN LISTS SOURCES)
  get_filename_component(name "${source}" NAME)
  if(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY_FILE "${source}" "${DESTINATION}/${name}")
    message(STATUS "Sample book ${name} placed in ${DESTINATION}")
  endif()
endforeach()
