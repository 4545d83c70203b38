#include "installer/script.h"
#include "pc/console.h"

int main(int argc, char** argv) {
    pc::boot(true);
    install::install_main(argc, argv);
}
