# The room's member list: 10,000 members added and ranked in the list shown on
# a form, against std::sort of the same records; and its memory per member.
quenlo_bench(userlist_bench ${CMAKE_CURRENT_SOURCE_DIR}/userlist_bench.cpp DEPS client_room platform_win_headless)
