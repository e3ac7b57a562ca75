# Files, clock, thread calls, shared libraries, named mutexes and shell open.
find_package(Threads REQUIRED)
target_link_libraries(platform_win PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
