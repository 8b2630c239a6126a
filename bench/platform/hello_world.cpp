// The yardstick of a program's start: a C++ "hello world" through iostream.
#include <iostream>

int main() { std::cout << "hello world\n"; }
