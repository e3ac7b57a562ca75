# The room's dialogs: their layouts (in forms/) are built with them.
target_sources(client_room PRIVATE
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/RoomInfoLayout.cpp
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/ChatSendDialogLayout.cpp
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/MyInfoSetLayout.cpp
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/SelectFaceLayout.cpp
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/ReplyLayout.cpp
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/SendSystemLayout.cpp
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/DialogFrame.cpp
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/UserInfoLayout.cpp
  ${CMAKE_SOURCE_DIR}/Client/ClientUI/forms/InfoLayouts.cpp)
