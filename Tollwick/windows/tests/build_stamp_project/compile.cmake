file(READ build_stamp.h stamp)
file(APPEND compiled.txt "${stamp}")
