/* A code list for the check's own test: two functions the game holds and
   one it does not. */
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
  }
}
INSERT BEFORE .text;
