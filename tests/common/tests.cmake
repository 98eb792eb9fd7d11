# The message hook.
tarvolin_add_test(common_test common/message_pump_test.cpp)
