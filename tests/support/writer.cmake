# the tests' in-memory help-file writer
