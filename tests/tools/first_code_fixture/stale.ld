/* A code list for the check's own tests: three functions the game holds and
   two it does not, one of them on a line with a function it holds. */
SECTIONS
{
  .text.first :
  {
    *(.text.startup .text.startup.*)
    *libc_nonshared.a:*(.text .text.*)
    *(.text.main)
    *(.text._Z21no_such_function_herev)
    /* a match and its pause menu */
    *(.text._Z14front_end_mainv)
    *(.text._Z13run_front_endv .text._Z22nor_this_one_anymore_v)
  }
}
INSERT BEFORE .text;
