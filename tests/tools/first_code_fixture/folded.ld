/* A code list for the release build's check: a function the program holds,
   one folded into its one caller (its name only in the debug information),
   and one the sources no longer define. */
SECTIONS
{
  .text.first :
  {
    *(.text.startup .text.startup.*)
    *(.text.main)
    *(.text._ZN12_GLOBAL__N_122folded_into_its_callerEi)
    *(.text._Z21no_such_function_herev)
  }
}
INSERT BEFORE .text;
