# tests of this area are added here with tarvolin_add_test()
