/* A code list of an optimised build: the optimiser's copies of functions
   the game holds (and, merged, its static constructors), which a test
   build holds only as the functions they were copied from. */
SECTIONS
{
  .text.first :
  {
    *(.text.startup .text.startup.*)
    *(.text._Z14front_end_mainv.constprop.0.isra.0 .text._Z13run_front_endv.lto_priv.0)
    *(.text.unlikely._Z15front_end_setupv)
    *(.text._sub_I_65535_0.0)
  }
}
INSERT BEFORE .text;
