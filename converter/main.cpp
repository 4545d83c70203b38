#include "converter/convert.h"
#include "pc/console.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
    pc::boot();
    pc::dos_exit(sdconv::sdconv_main(argc, argv));
}
