quenlo_bench(skintool_bench ${CMAKE_CURRENT_SOURCE_DIR}/skintool_bench.cpp DEPS skin_data)
