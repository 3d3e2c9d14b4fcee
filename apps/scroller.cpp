// The advert scroller: builds the PC with its VGA and runs the show; ends with exit code 0.
#include "platform/halt.h"
#include "platform/vga/vga_machine.h"
#include "scroller/advert_show.h"

int main() {
  pc::VgaMachine machine;
  dl::RunAdvertShow();
  pc::Halt(0);
}
