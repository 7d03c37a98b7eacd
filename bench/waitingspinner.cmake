# A page waiting on a stopped server: the application's processor time while only its spinner moves.
ostrel_add_app_bench(NAME waitingSpinnerBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaitingSpinnerBench.cpp)
