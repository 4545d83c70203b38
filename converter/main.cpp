#include "pc/console.h"
#include "pc/dos.h"

int main() {
    pc::boot();
    pc::dos_exit(0);
}
