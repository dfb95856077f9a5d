/*
 * Defines the shared program state, all zero until other code sets it.
 */
#include "platform/app_state.h"

AppRecord app_record;
uint32_t use_3d_hardware = 0;
uint32_t app_active = 0;
uint32_t app_suspended = 0;
uint32_t message_keys_enabled = 0;
