# The drawing toolkit needs only the drawing layer (libpng comes with it). The
# component framework the skin data stands on may not be built yet in a
# checkout; an empty stand-in keeps the link line valid until it is.
if(NOT TARGET platform_components)
  add_library(platform_components INTERFACE)
endif()
