# The ribbon page of skingallery (skingallery_ribbon.cpp) needs the ribbon library.
if(TARGET skingallery AND TARGET skin_ribbon)
  target_link_libraries(skingallery PRIVATE skin_ribbon)
endif()
