/* The code list of lineup.cpp, as tools/first-code.py writes one: the
   tests build lineup.cpp as the release build does, changed, and link it
   with this list. */
SECTIONS
{
  .text.first :
  {
    *(.text.startup .text.startup.*)
    *libc_nonshared.a:*(.text .text.*)
    *(.text._Z13name_the_team* .text._ZL13name_the_team* .text._ZN12_GLOBAL__N_113name_the_team*)  /* tests/tools/first_code_fixture/lineup.cpp: name_the_team(TeamRecord*) */
    *(.text._Z12clear_lineup* .text._ZL12clear_lineup* .text._ZN12_GLOBAL__N_112clear_lineup*)  /* tests/tools/first_code_fixture/lineup.cpp: clear_lineup(TeamRecord*) */
    *(.text._Z16load_team_lineup* .text._ZL16load_team_lineup* .text._ZN12_GLOBAL__N_116load_team_lineup*)  /* tests/tools/first_code_fixture/lineup.cpp: load_team_lineup(TeamRecord*, int) */
    *(.text._Z20link_lineup_to_slots* .text._ZL20link_lineup_to_slots* .text._ZN12_GLOBAL__N_120link_lineup_to_slots*)  /* tests/tools/first_code_fixture/lineup.cpp: link_lineup_to_slots(TeamRecord*) */
    *(.text._Z22folded_into_its_caller* .text._ZL22folded_into_its_caller* .text._ZN12_GLOBAL__N_122folded_into_its_caller*)  /* tests/tools/first_code_fixture/lineup.cpp: folded_into_its_caller(int) */
    *(.text._Z8throw_in* .text._ZL8throw_in* .text._ZN12_GLOBAL__N_18throw_in*)  /* tests/tools/first_code_fixture/lineup.cpp: throw_in(TeamRecord*) */
    *(.text._Z18init_kickout_slots* .text._ZL18init_kickout_slots* .text._ZN12_GLOBAL__N_118init_kickout_slots*)  /* tests/tools/first_code_fixture/lineup.cpp: init_kickout_slots(TeamRecord*) */
    /* tests/tools/first_code_fixture/lineup.cpp: a match and its pause menu */
    *(.text._Z27place_opponent_for_kick_out* .text._ZL27place_opponent_for_kick_out* .text._ZN12_GLOBAL__N_127place_opponent_for_kick_out*)  /* tests/tools/first_code_fixture/lineup.cpp: place_opponent_for_kick_out(TeamRecord*) */
    *(.text._Z18count_kick_out_men* .text._ZL18count_kick_out_men* .text._ZN12_GLOBAL__N_118count_kick_out_men*)  /* tests/tools/first_code_fixture/lineup.cpp: count_kick_out_men(TeamRecord const*) */
  }
}
INSERT BEFORE .text;
