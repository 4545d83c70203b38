#include <string>
#include <vector>

#include "analyser/driver.h"
#include "pc/console.h"

int main(int argc, char** argv) {
    pc::boot();
    std::vector<std::string> args(argv + 1, argv + argc);
    qv::qvflow_main(args);
}
