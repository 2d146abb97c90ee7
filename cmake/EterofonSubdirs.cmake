# eterofon_add_subdirs(): adds every sub-folder of the current source folder
# that has a CMakeLists.txt, so a new layer or test folder needs no edit here.
function(eterofon_add_subdirs)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
