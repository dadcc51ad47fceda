// 8 KiB of uninitialised data: linked into the program only by the test
// that shows a link leaving too little stack fails.
unsigned char StackEater[8192];
