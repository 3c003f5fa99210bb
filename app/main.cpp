#include "app/program.h"

int main(int argc, char** argv) {
    return ostrel::RunProgram(argc, argv);
}
