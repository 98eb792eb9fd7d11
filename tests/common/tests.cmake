# The message hook and the byte-bounded queue.
tarvolin_add_test(common_test common/message_pump_test.cpp common/byte_bounded_queue_test.cpp)
