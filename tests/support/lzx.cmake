# the tests' LZX stream writer
