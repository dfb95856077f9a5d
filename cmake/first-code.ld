/* Written by tools/first-code.py: the code the start and the first menu
   run, then what a match and its pause menu add, together at the head
   of the program's code. A line names a function of ours by its own
   name as the compiler writes it (its length, then the name) after the
   start of a global, static or anonymous namespace's name, and of
   each other scope it ran in: so in any of those scopes, of any
   linkage and parameters, in every copy the optimiser makes of it. A
   _ZZ line holds its lambdas' code, a .text.unlikely line its cold
   parts; a comment, the function it was made from and its file. The
   library's code, constructors, destructors and operators go by their
   whole names. tools/first-code.py --check says how to mend a line
   whose function the program no longer defines. */
SECTIONS
{
  .text.first :
  {
    *(.text.startup .text.startup.*)
    *libc_nonshared.a:*(.text .text.*)
    *(.text._Z10take_entry* .text._ZL10take_entry* .text._ZN12_GLOBAL__N_110take_entry*)  /* src/gl3d/texture_cache.cpp: (anonymous namespace)::take_entry(char const*) */
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEaSEOS4_ .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEaSEOS4_.*)
    *(.text._Z15found_elsewhere* .text._ZL15found_elsewhere* .text._ZN12_GLOBAL__N_115found_elsewhere*)  /* src/platform/settings.cpp: (anonymous namespace)::found_elsewhere(std::string const&, char const*) */
    *(.text._Z12stray_values* .text._ZL12stray_values* .text._ZN12_GLOBAL__N_112stray_values*)  /* src/platform/settings.cpp: (anonymous namespace)::stray_values() */
    *(.text._Z22name_settings_sections* .text._ZL22name_settings_sections* .text._ZN12_GLOBAL__N_122name_settings_sections*)  /* src/platform/settings.cpp: (anonymous namespace)::name_settings_sections() */
    *(.text._Z20report_missing_value* .text._ZL20report_missing_value* .text._ZN12_GLOBAL__N_120report_missing_value*)  /* src/platform/settings.cpp: (anonymous namespace)::report_missing_value(std::string const&, std::vector<std::string> const&) */
    *(.text._Z17stray_values_said* .text._ZL17stray_values_said* .text._ZN12_GLOBAL__N_117stray_values_said*)  /* src/platform/settings.cpp: (anonymous namespace)::stray_values_said(std::vector<(anonymous namespace)::StrayValue> const&) */
    *(.text._ZZ12stray_values* .text._ZZL12stray_values* .text._ZZN12_GLOBAL__N_112stray_values*)
    *(.text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_St3mapIS5_N12_GLOBAL__N_15ValueENS9_6NoCaseESaIS6_IS7_SA_EEEESt10_Select1stISF_ESB_SaISF_EE4findERS7_ .text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_St3mapIS5_N12_GLOBAL__N_15ValueENS9_6NoCaseESaIS6_IS7_SA_EEEESt10_Select1stISF_ESB_SaISF_EE4findERS7_.*)
    *(.text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_St3mapIS5_iN12_GLOBAL__N_16NoCaseESaIS6_IS7_iEEEESt10_Select1stISE_ESA_SaISE_EE8_M_eraseEPSt13_Rb_tree_nodeISE_E .text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_St3mapIS5_iN12_GLOBAL__N_16NoCaseESaIS6_IS7_iEEEESt10_Select1stISE_ESA_SaISE_EE8_M_eraseEPSt13_Rb_tree_nodeISE_E.*)
    *(.text._Z12picture_name* .text._ZL12picture_name* .text._ZN12_GLOBAL__N_112picture_name*)  /* src/frontend/screen_runner.cpp: (anonymous namespace)::picture_name(char const* const*) */
    *(.text._ZSt16__insertion_sortIN9__gnu_cxx17__normal_iteratorIPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt6vectorIS7_SaIS7_EEEENS0_5__ops15_Iter_less_iterEEvT_SF_T0_ .text._ZSt16__insertion_sortIN9__gnu_cxx17__normal_iteratorIPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt6vectorIS7_SaIS7_EEEENS0_5__ops15_Iter_less_iterEEvT_SF_T0_.*)
    *(.text._ZSt16__introsort_loopIN9__gnu_cxx17__normal_iteratorIPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt6vectorIS7_SaIS7_EEEElNS0_5__ops15_Iter_less_iterEEvT_SF_T0_T1_ .text._ZSt16__introsort_loopIN9__gnu_cxx17__normal_iteratorIPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt6vectorIS7_SaIS7_EEEElNS0_5__ops15_Iter_less_iterEEvT_SF_T0_T1_.*)
    *(.text._Z9game_init* .text._ZL9game_init* .text._ZN12_GLOBAL__N_19game_init*)  /* src/app/startup.cpp: game_init(AppRecord*) */
    *(.text._ZNSt12_Destroy_auxILb0EE9__destroyIPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEEEvT_S9_ .text._ZNSt12_Destroy_auxILb0EE9__destroyIPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEEEvT_S9_.*)
    *(.text._Z10draw_pages* .text._ZL10draw_pages* .text._ZN12_GLOBAL__N_110draw_pages*)  /* src/gl3d/hw_fonts.cpp: (anonymous namespace)::draw_pages((anonymous namespace)::LK_FONT_HW*) */
    *(.text._Z11take_signal* .text._ZL11take_signal* .text._ZN12_GLOBAL__N_111take_signal*)  /* src/host/process.cpp: (anonymous namespace)::take_signal(int, (anonymous namespace)::SignalWay) */
    *(.text._Z20install_ending_words* .text._ZL20install_ending_words* .text._ZN12_GLOBAL__N_120install_ending_words*)  /* src/host/process.cpp: (anonymous namespace)::install_ending_words() */
    *(.text._ZNSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS5_EEC2ESt16initializer_listIS5_ERKS6_ .text._ZNSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS5_EEC2ESt16initializer_listIS5_ERKS6_.*)
    *(.text._ZNSt6vectorIN12_GLOBAL__N_110StrayValueESaIS1_EED1Ev .text._ZNSt6vectorIN12_GLOBAL__N_110StrayValueESaIS1_EED1Ev.*)
    *(.text._ZNSt6vectorIN12_GLOBAL__N_110StrayValueESaIS1_EED2Ev .text._ZNSt6vectorIN12_GLOBAL__N_110StrayValueESaIS1_EED2Ev.*)
    *(.text._Z11free_pieces* .text._ZL11free_pieces* .text._ZN12_GLOBAL__N_111free_pieces*)  /* src/gl3d/menu_objects.cpp: (anonymous namespace)::free_pieces(menu_3d_object&) */
    *(.text._Z13text_template* .text._ZL13text_template* .text._ZN12_GLOBAL__N_113text_template*)  /* src/frontend/screen_templates.cpp: text_template(char const*, unsigned char, unsigned short) */
    *(.text._ZNSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS5_EED1Ev .text._ZNSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS5_EED1Ev.*)
    *(.text._ZNSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS5_EED2Ev .text._ZNSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS5_EED2Ev.*)
    *(.text._ZNSt10filesystem7__cxx114pathC2EONSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEENS1_6formatE .text._ZNSt10filesystem7__cxx114pathC2EONSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEENS1_6formatE.*)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6appendEPKc .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6appendEPKc.*)
    *(.text._Z12set_no_movie* .text._ZL12set_no_movie* .text._ZN12_GLOBAL__N_112set_no_movie*)  /* src/platform/command_line.cpp: (anonymous namespace)::set_no_movie() */
    *(.text._Z19reinit_3d_framework* .text._ZL19reinit_3d_framework* .text._ZN12_GLOBAL__N_119reinit_3d_framework*)  /* src/app/startup.cpp: reinit_3d_framework() */
    *(.text._Z13write_texture* .text._ZL13write_texture* .text._ZN12_GLOBAL__N_113write_texture* .text._ZN13opengl_device12OpenGlDevice13write_texture* .text._ZNK13opengl_device12OpenGlDevice13write_texture*)  /* src/host/opengl_textures.cpp: opengl_device::OpenGlDevice::write_texture(HostTexture*, unsigned short const*) */
    *(.text._Z25prepare_control_templates* .text._ZL25prepare_control_templates* .text._ZN12_GLOBAL__N_125prepare_control_templates*)  /* src/frontend/controls.cpp: prepare_control_templates() */
    *(.text._Z11input_reset* .text._ZL11input_reset* .text._ZN12_GLOBAL__N_111input_reset*)  /* src/platform/controllers.cpp: input_reset() */
    *(.text._Z17forget_quick_taps* .text._ZL17forget_quick_taps* .text._ZN12_GLOBAL__N_117forget_quick_taps*)  /* src/platform/input.cpp: forget_quick_taps() */
    *(.text._Z16begin_2d_overlay* .text._ZL16begin_2d_overlay* .text._ZN12_GLOBAL__N_116begin_2d_overlay*)  /* src/gl3d/hw_camera.cpp: begin_2d_overlay() */
    *(.text._Z19project_clip_vertex* .text._ZL19project_clip_vertex* .text._ZN12_GLOBAL__N_119project_clip_vertex*)  /* src/gl3d/gl_draw.cpp: (anonymous namespace)::project_clip_vertex(gl_context const*, clip_vertex const&, bool) */
    *(.text._Z13flush_sprites* .text._ZL13flush_sprites* .text._ZN12_GLOBAL__N_113flush_sprites*)  /* src/gl3d/sprite_queue.cpp: flush_sprites() */
    *(.text._Z11save_target* .text._ZL11save_target* .text._ZN12_GLOBAL__N_111save_target*)  /* src/host/file_util.cpp: (anonymous namespace)::save_target(std::string const&) */
    *(.text._Z17hw_camera_reshape* .text._ZL17hw_camera_reshape* .text._ZN12_GLOBAL__N_117hw_camera_reshape*)  /* src/gl3d/hw_camera.cpp: hw_camera_reshape(int, int) */
    *(.text._Z9draw_into* .text._ZL9draw_into* .text._ZN12_GLOBAL__N_19draw_into*)  /* src/gl3d/hw_camera.cpp: (anonymous namespace)::draw_into(int, int, int, int) */
    *(.text._Z31host_monitor_switch_off_enabled* .text._ZL31host_monitor_switch_off_enabled* .text._ZN12_GLOBAL__N_131host_monitor_switch_off_enabled*)  /* host_monitor_switch_off_enabled() */
    *(.text._Z9d3d_clear* .text._ZL9d3d_clear* .text._ZN12_GLOBAL__N_19d3d_clear*)  /* src/gl3d/gl_draw.cpp: d3d_clear(gl_context*, unsigned int) */
    *(.text._Z23controller_assign_frame* .text._ZL23controller_assign_frame* .text._ZN12_GLOBAL__N_123controller_assign_frame*)  /* src/frontend/controller_assign.cpp: controller_assign_frame(menu_screen*) */
    *(.text._Z19host_acquire_device* .text._ZL19host_acquire_device* .text._ZN12_GLOBAL__N_119host_acquire_device*)  /* src/host/host_input.cpp: host_acquire_device(HostInputDevice*) */
    *(.text._Z13load_tca_file* .text._ZL13load_tca_file* .text._ZN12_GLOBAL__N_113load_tca_file*)  /* src/model/tca_model.cpp: load_tca_file(ModelContainer*, char const*) */
    *(.text._Z16open_for_reading* .text._ZL16open_for_reading* .text._ZN12_GLOBAL__N_116open_for_reading*)  /* src/platform/files.cpp: (anonymous namespace)::open_for_reading(char const*, char const*, unsigned int*) */
    *(.text._Z11subkey_path* .text._ZL11subkey_path* .text._ZN12_GLOBAL__N_111subkey_path*)  /* src/platform/settings.cpp: (anonymous namespace)::subkey_path((anonymous namespace)::SettingsSubkey const&) */
    *(.text._Z4load* .text._ZL4load* .text._ZN12_GLOBAL__N_14load*)  /* src/host/settings_store.cpp: (anonymous namespace)::load() */
    *(.text._Z16host_input_event* .text._ZL16host_input_event* .text._ZN12_GLOBAL__N_116host_input_event*)  /* src/host/host_input.cpp: host_input_event(SDL_Event const&) */
    *(.text._Z14tex_create_dib* .text._ZL14tex_create_dib* .text._ZN12_GLOBAL__N_114tex_create_dib*)  /* src/gl3d/texture_manager.cpp: tex_create_dib(char const*, unsigned int, unsigned int, TextureImage const*) */
    *(.text._Z18load_animation_set* .text._ZL18load_animation_set* .text._ZN12_GLOBAL__N_118load_animation_set*)  /* src/frontend/resources.cpp: load_animation_set(int, char const*) */
    *(.text._Z22controller_assign_open* .text._ZL22controller_assign_open* .text._ZN12_GLOBAL__N_122controller_assign_open*)  /* src/frontend/controller_assign.cpp: controller_assign_open(menu_screen*) */
    *(.text._Z13each_by_depth* .text._ZL13each_by_depth* .text._ZN12_GLOBAL__N_113each_by_depth*)  /* src/gl3d/sprite_queue.cpp: void (anonymous namespace)::each_by_depth<(anonymous namespace)::draw_sprite_queue((anonymous namespace)::sprite_queue_record*, int, SoftwareScreen const*)::{lambda((anonymous namespace)::sprite_queue_record const&)#1}>((anonymous namespace)::sprite_queue_record*, int, (anonymous namespace)::draw_sprite_queue((anonymous namespace)::sprite_queue_record*, int, SoftwareScreen const*)::{lambda((anonymous namespace)::sprite_queue_record const&)#1}) */
    *(.text._Z11draw_string* .text._ZL11draw_string* .text._ZN12_GLOBAL__N_111draw_string*)  /* src/screen/fonts.cpp: draw_string(std::basic_string_view<char, std::char_traits<char> >, int, int, int, int) */
    *(.text._Z41__static_initialization_and_destruction_0* .text._ZL41__static_initialization_and_destruction_0* .text._ZN12_GLOBAL__N_141__static_initialization_and_destruction_0*)  /* src/host/events.cpp: __static_initialization_and_destruction_0(int, int) */
    *(.text._Z21host_data_dir_problem* .text._ZL21host_data_dir_problem* .text._ZN12_GLOBAL__N_121host_data_dir_problem*)  /* src/host/paths.cpp: host_data_dir_problem[abi:cxx11](char const*) */
    *(.text._Z14add_child_icon* .text._ZL14add_child_icon* .text._ZN12_GLOBAL__N_114add_child_icon*)  /* src/frontend/menu_icons.cpp: add_child_icon(menu_icon*, int, int, unsigned char) */
    *(.text._Z11begin_scene* .text._ZL11begin_scene* .text._ZN12_GLOBAL__N_111begin_scene* .text._ZN13opengl_device12OpenGlDevice11begin_scene* .text._ZNK13opengl_device12OpenGlDevice11begin_scene*)  /* src/gl3d/render_state.cpp: begin_scene() */
    *(.text._Z17host_replace_file* .text._ZL17host_replace_file* .text._ZN12_GLOBAL__N_117host_replace_file*)  /* src/host/file_util.cpp: host_replace_file(std::string const&, void const*, unsigned long) */
    *(.text._Z4open* .text._ZL4open* .text._ZN12_GLOBAL__N_14open* .text._ZN13opengl_device12OpenGlDevice4open* .text._ZNK13opengl_device12OpenGlDevice4open* .text._ZN16OptionalDataFile4open* .text._ZNK16OptionalDataFile4open*)  /* src/host/opengl_device.cpp: opengl_device::OpenGlDevice::open(SDL_Window*) */
    *(.text._Z16multiply_current* .text._ZL16multiply_current* .text._ZN12_GLOBAL__N_116multiply_current*)  /* src/gl3d/gl_context.cpp: (anonymous namespace)::multiply_current(float const*) */
    *(.text._Z4take* .text._ZL4take* .text._ZN12_GLOBAL__N_14take*)  /* src/model/tca_model.cpp: TcaVec3* (anonymous namespace)::take<TcaVec3>(unsigned int, char const*) */
    *(.text._Z8free_mem* .text._ZL8free_mem* .text._ZN12_GLOBAL__N_18free_mem*)  /* src/platform/memory.cpp: free_mem(void*) */
    *(.text._Z10read_store* .text._ZL10read_store* .text._ZN12_GLOBAL__N_110read_store*)  /* src/platform/settings.cpp: (anonymous namespace)::read_store(unsigned char*) */
    *(.text._Z15load_image_file* .text._ZL15load_image_file* .text._ZN12_GLOBAL__N_115load_image_file*)  /* src/gl3d/texture_cache.cpp: load_image_file(char const*, unsigned int*, unsigned int*, std::string*) */
    *(.text._Z8get_bits* .text._ZL8get_bits* .text._ZN12_GLOBAL__N_18get_bits*)  /* src/platform/lzss.cpp: get_bits(bit_file&, int) */
    *(.text._Z18read_sprite_frames* .text._ZL18read_sprite_frames* .text._ZN12_GLOBAL__N_118read_sprite_frames*)  /* src/gl3d/sprite_sets.cpp: read_sprite_frames(char const*, std::vector<hw_sprite_frame>*, std::string*) */
    *(.text._Z11update_icon* .text._ZL11update_icon* .text._ZN12_GLOBAL__N_111update_icon*)  /* src/frontend/menu_icons.cpp: update_icon(menu_icon*) */
    *(.text._Z18draw_vertex_arrays* .text._ZL18draw_vertex_arrays* .text._ZN12_GLOBAL__N_118draw_vertex_arrays*)  /* src/gl3d/render_state.cpp: draw_vertex_arrays(int, unsigned int const*) */
    *(.text._Z9median_ms* .text._ZL9median_ms* .text._ZN12_GLOBAL__N_19median_ms*)  /* src/host/frame_pacer.cpp: (anonymous namespace)::median_ms(unsigned int*, int) */
    *(.text._sub_I_65535_0.0 .text._sub_I_65535_0.0.*)
    *(.text._Z12host_exe_dir* .text._ZL12host_exe_dir* .text._ZN12_GLOBAL__N_112host_exe_dir*)  /* src/host/paths.cpp: host_exe_dir[abi:cxx11]() */
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE12_M_constructIPcEEvT_S7_St20forward_iterator_tag .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE12_M_constructIPcEEvT_S7_St20forward_iterator_tag.*)
    *(.text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_iESt10_Select1stIS8_ESt4lessIS5_ESaIS8_EE24_M_get_insert_unique_posERS7_ .text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_iESt10_Select1stIS8_ESt4lessIS5_ESaIS8_EE24_M_get_insert_unique_posERS7_.*)
    *(.text._Z13store_tactics* .text._ZL13store_tactics* .text._ZN12_GLOBAL__N_113store_tactics*)  /* src/frontend/team_tactics.cpp: (anonymous namespace)::store_tactics(int, TeamLineup const&, int const*) */
    *(.text._Z26run_objects_until_finished* .text._ZL26run_objects_until_finished* .text._ZN12_GLOBAL__N_126run_objects_until_finished*)  /* src/frontend/screen_runner.cpp: (anonymous namespace)::run_objects_until_finished(menu_screen*, bool) */
    *(.text._Z15config_readable* .text._ZL15config_readable* .text._ZN12_GLOBAL__N_115config_readable*)  /* src/gl3d/d3d_framework.cpp: (anonymous namespace)::config_readable() */
    *(.text._Z21host_open_for_reading* .text._ZL21host_open_for_reading* .text._ZN12_GLOBAL__N_121host_open_for_reading*)  /* src/host/file_util.cpp: host_open_for_reading(std::string const&, std::string*) */
    *(.text._Z14host_user_file* .text._ZL14host_user_file* .text._ZN12_GLOBAL__N_114host_user_file*)  /* src/host/paths.cpp: host_user_file[abi:cxx11](char const*) */
    *(.text._Z18apply_render_state* .text._ZL18apply_render_state* .text._ZN12_GLOBAL__N_118apply_render_state*)  /* src/gl3d/render_state.cpp: apply_render_state() */
    *(.text._Z25host_screen_saver_enabled* .text._ZL25host_screen_saver_enabled* .text._ZN12_GLOBAL__N_125host_screen_saver_enabled*)  /* src/host/window.cpp: host_screen_saver_enabled() */
    *(.text._Z28host_monitor_standby_enabled* .text._ZL28host_monitor_standby_enabled* .text._ZN12_GLOBAL__N_128host_monitor_standby_enabled*)  /* host_monitor_standby_enabled() */
    *(.text._Z27host_set_monitor_switch_off* .text._ZL27host_set_monitor_switch_off* .text._ZN12_GLOBAL__N_127host_set_monitor_switch_off*)  /* src/host/window.cpp: host_set_monitor_switch_off(bool) */
    *(.text._Z16enumerate_single* .text._ZL16enumerate_single* .text._ZN12_GLOBAL__N_116enumerate_single*)  /* src/platform/input.cpp: (anonymous namespace)::enumerate_single(HostDeviceKind, InputDeviceEntry*, int*, char const*) */
    *(.text._Z11file_exists* .text._ZL11file_exists* .text._ZN12_GLOBAL__N_111file_exists*)  /* src/platform/files.cpp: file_exists(char const*) */
    *(.text._Z16note_travel_sums* .text._ZL16note_travel_sums* .text._ZN12_GLOBAL__N_116note_travel_sums*)  /* src/model/paf.cpp: (anonymous namespace)::note_travel_sums(PafAnimation*) */
    *(.text._Z17settings_to_bytes* .text._ZL17settings_to_bytes* .text._ZN12_GLOBAL__N_117settings_to_bytes*)  /* settings_to_bytes(settings_record const&, unsigned char*) */
    *(.text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_St3mapIS5_N12_GLOBAL__N_15ValueENS9_6NoCaseESaIS6_IS7_SA_EEEESt10_Select1stISF_ESB_SaISF_EE8_M_eraseEPSt13_Rb_tree_nodeISF_E .text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_St3mapIS5_N12_GLOBAL__N_15ValueENS9_6NoCaseESaIS6_IS7_SA_EEEESt10_Select1stISF_ESB_SaISF_EE8_M_eraseEPSt13_Rb_tree_nodeISF_E.*)
    *(.text._ZNKSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_St3mapIS5_N12_GLOBAL__N_15ValueENS9_6NoCaseESaIS6_IS7_SA_EEEESt10_Select1stISF_ESB_SaISF_EE4findERS7_ .text._ZNKSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_St3mapIS5_N12_GLOBAL__N_15ValueENS9_6NoCaseESaIS6_IS7_SA_EEEESt10_Select1stISF_ESB_SaISF_EE4findERS7_.*)
    *(.text._ZStplIcSt11char_traitsIcESaIcEENSt7__cxx1112basic_stringIT_T0_T1_EEOS8_S9_ .text._ZStplIcSt11char_traitsIcESaIcEENSt7__cxx1112basic_stringIT_T0_T1_EEOS8_S9_.*)
    *(.text._Z15read_small_file* .text._ZL15read_small_file* .text._ZN12_GLOBAL__N_115read_small_file*)  /* src/frontend/database_files.cpp: (anonymous namespace)::read_small_file(std::string const&, std::vector<unsigned char>&, unsigned long&, unsigned long) */
    *(.text._Z14create_texture* .text._ZL14create_texture* .text._ZN12_GLOBAL__N_114create_texture* .text._ZN13opengl_device12OpenGlDevice14create_texture* .text._ZNK13opengl_device12OpenGlDevice14create_texture*)  /* src/host/opengl_textures.cpp: opengl_device::OpenGlDevice::create_texture(unsigned int, unsigned int, HostPixelFormat const&) */
    *(.text._Z12host_time_ms* .text._ZL12host_time_ms* .text._ZN12_GLOBAL__N_112host_time_ms*)  /* src/host/clock.cpp: host_time_ms() */
    *(.text._Z10quad_shade* .text._ZL10quad_shade* .text._ZN12_GLOBAL__N_110quad_shade*)  /* src/gl3d/timer_pool.cpp: quad_shade(int, float, float, float*, float*, float*) */
    *(.text._Z9end_scene* .text._ZL9end_scene* .text._ZN12_GLOBAL__N_19end_scene* .text._ZN13opengl_device12OpenGlDevice9end_scene* .text._ZNK13opengl_device12OpenGlDevice9end_scene*)  /* src/host/opengl_device.h: opengl_device::OpenGlDevice::end_scene() */
    *(.text._ZN13ModelInstanceC1Ev .text._ZN13ModelInstanceC1Ev.*)
    *(.text._ZN13ModelInstanceC2Ev .text._ZN13ModelInstanceC2Ev.*)
    *(.text._Z21build_boundary_tables* .text._ZL21build_boundary_tables* .text._ZN12_GLOBAL__N_121build_boundary_tables*)  /* src/match/ground.cpp: build_boundary_tables() */
    *(.text._Z11audio_state* .text._ZL11audio_state* .text._ZN12_GLOBAL__N_111audio_state*)  /* src/host/audio.cpp: (anonymous namespace)::audio_state() */
    *(.text.main .text.main.*)
    *(.text._Z8win_main* .text._ZL8win_main* .text._ZN12_GLOBAL__N_18win_main*)  /* src/app/startup.cpp: win_main(int, char**) */
    *(.text._Z13host_data_dir* .text._ZL13host_data_dir* .text._ZN12_GLOBAL__N_113host_data_dir*)  /* src/host/paths.cpp: host_data_dir[abi:cxx11]() */
    *(.text._ZNSt10filesystem7__cxx114pathD1Ev .text._ZNSt10filesystem7__cxx114pathD1Ev.*)
    *(.text._ZNSt10filesystem7__cxx114pathD2Ev .text._ZNSt10filesystem7__cxx114pathD2Ev.*)
    *(.text._Z12set_windowed* .text._ZL12set_windowed* .text._ZN12_GLOBAL__N_112set_windowed*)  /* src/platform/command_line.cpp: (anonymous namespace)::set_windowed() */
    *(.text.atexit .text.atexit.*)
    *(.text._Z22read_front_end_pointer* .text._ZL22read_front_end_pointer* .text._ZN12_GLOBAL__N_122read_front_end_pointer*)  /* src/frontend/screen_runner.cpp: read_front_end_pointer() */
    *(.text._Z10read_mouse* .text._ZL10read_mouse* .text._ZN12_GLOBAL__N_110read_mouse*)  /* src/platform/input.cpp: read_mouse(int*, int*, unsigned char*, int*, int*) */
    *(.text._Z20screen_to_game_point* .text._ZL20screen_to_game_point* .text._ZN12_GLOBAL__N_120screen_to_game_point*)  /* src/screen/screen_services.cpp: screen_to_game_point(int*, int*) */
    *(.text._Z22front_end_screen_input* .text._ZL22front_end_screen_input* .text._ZN12_GLOBAL__N_122front_end_screen_input*)  /* src/frontend/screen_runner.cpp: front_end_screen_input(menu_screen*) */
    *(.text._Z15set_alpha_blend* .text._ZL15set_alpha_blend* .text._ZN12_GLOBAL__N_115set_alpha_blend*)  /* src/gl3d/render_state.cpp: set_alpha_blend(unsigned int) */
    *(.text._Z14draw_primitive* .text._ZL14draw_primitive* .text._ZN12_GLOBAL__N_114draw_primitive* .text._ZN13opengl_device12OpenGlDevice14draw_primitive* .text._ZNK13opengl_device12OpenGlDevice14draw_primitive*)  /* src/host/opengl_drawing.cpp: opengl_device::OpenGlDevice::draw_primitive(unsigned int, HostTLVertex const*, unsigned int) */
    *(.text._Z9alloc_mem* .text._ZL9alloc_mem* .text._ZN12_GLOBAL__N_19alloc_mem*)  /* src/platform/memory.cpp: alloc_mem(unsigned int, char const*) */
    *(.text._Z10read_vec3s* .text._ZL10read_vec3s* .text._ZN12_GLOBAL__N_110read_vec3s*)  /* src/model/tca_model.cpp: (anonymous namespace)::read_vec3s(LeReader&, TcaVec3*, int) */
    *(.text._Z8fill_row* .text._ZL8fill_row* .text._ZN12_GLOBAL__N_18fill_row*)  /* src/players/contact_tables.cpp: (anonymous namespace)::fill_row(ContactRow&, unsigned int, int, int, int, int) */
    *(.text._Z14eval_animation* .text._ZL14eval_animation* .text._ZN12_GLOBAL__N_114eval_animation*)  /* src/model/skeleton.cpp: eval_animation(SkeletonContext*, int*, float*, int, unsigned int, int, int) */
    *(.text._Z13pose_skeleton* .text._ZL13pose_skeleton* .text._ZN12_GLOBAL__N_113pose_skeleton*)  /* src/model/skeleton.cpp: pose_skeleton(SkeletonContext const*, PafAnimation const*, PafAnimation const*, unsigned int, unsigned int, int, float*, float*) */
    *(.text._Z13mat3_to_euler* .text._ZL13mat3_to_euler* .text._ZN12_GLOBAL__N_113mat3_to_euler*)  /* src/model/rotation.cpp: mat3_to_euler(double const*, float*, float*, float*) */
    *(.text._Z20apply_match_settings* .text._ZL20apply_match_settings* .text._ZN12_GLOBAL__N_120apply_match_settings*)  /* src/match/match_records.cpp: apply_match_settings(MatchSettingsValues const&) */
    *(.text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_iESt10_Select1stIS8_ESt4lessIS5_ESaIS8_EE8_M_eraseEPSt13_Rb_tree_nodeIS8_E .text._ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_iESt10_Select1stIS8_ESt4lessIS5_ESaIS8_EE8_M_eraseEPSt13_Rb_tree_nodeIS8_E.*)
    *(.text._Z18host_settings_keys* .text._ZL18host_settings_keys* .text._ZN12_GLOBAL__N_118host_settings_keys*)  /* src/host/settings_store.cpp: host_settings_keys[abi:cxx11]() */
    *(.text._Z19report_unread_store* .text._ZL19report_unread_store* .text._ZN12_GLOBAL__N_119report_unread_store*)  /* src/platform/settings.cpp: (anonymous namespace)::report_unread_store(std::string const&, std::string const&) */
    *(.text._Z14league_team_at* .text._ZL14league_team_at* .text._ZN12_GLOBAL__N_114league_team_at*)  /* src/league/league_data.cpp: league_team_at(int) */
    *(.text._Z18app_message_filter* .text._ZL18app_message_filter* .text._ZN12_GLOBAL__N_118app_message_filter*)  /* src/app/startup.cpp: app_message_filter(HostWindow*, unsigned int, unsigned int, unsigned int) */
    *(.text._Z9load_font* .text._ZL9load_font* .text._ZN12_GLOBAL__N_19load_font*)  /* src/screen/fonts.cpp: load_font(int, int) */
    *(.text._Z9free_font* .text._ZL9free_font* .text._ZN12_GLOBAL__N_19free_font*)  /* src/screen/fonts.cpp: free_font(int) */
    *(.text._Z20texture_format_count* .text._ZL20texture_format_count* .text._ZN12_GLOBAL__N_120texture_format_count* .text._ZN13opengl_device12OpenGlDevice20texture_format_count* .text._ZNK13opengl_device12OpenGlDevice20texture_format_count*)  /* src/host/opengl_device.h: opengl_device::OpenGlDevice::texture_format_count() const */
    *(.text._Z16load_texture_set* .text._ZL16load_texture_set* .text._ZN12_GLOBAL__N_116load_texture_set*)  /* src/gl3d/sprite_sets.cpp: (anonymous namespace)::load_texture_set(char const*, unsigned char*, unsigned int) */
    *(.text._Z8with_end* .text._ZL8with_end* .text._ZN12_GLOBAL__N_18with_end*)  /* src/gl3d/sprite_sets.cpp: (anonymous namespace)::with_end(char const*, char const*) */
    *(.text._Z14read_companion* .text._ZL14read_companion* .text._ZN12_GLOBAL__N_114read_companion*)  /* src/gl3d/sprite_sets.cpp: (anonymous namespace)::read_companion(std::string const&, unsigned char*, unsigned int, unsigned int*) */
    *(.text._Z19load_caricature_set* .text._ZL19load_caricature_set* .text._ZN12_GLOBAL__N_119load_caricature_set*)  /* src/frontend/front_end_graphics.cpp: load_caricature_set() */
    *(.text._Z21open_front_end_screen* .text._ZL21open_front_end_screen* .text._ZN12_GLOBAL__N_121open_front_end_screen*)  /* src/frontend/screen_runner.cpp: open_front_end_screen(menu_screen*) */
    *(.text._Z20game_to_screen_point* .text._ZL20game_to_screen_point* .text._ZN12_GLOBAL__N_120game_to_screen_point*)  /* src/screen/screen_services.cpp: game_to_screen_point(int*, int*) */
    *(.text._Z24build_controller_entries* .text._ZL24build_controller_entries* .text._ZN12_GLOBAL__N_124build_controller_entries*)  /* src/frontend/controller_assign.cpp: build_controller_entries() */
    *(.text._Z24create_controller_labels* .text._ZL24create_controller_labels* .text._ZN12_GLOBAL__N_124create_controller_labels*)  /* src/frontend/controller_assign.cpp: create_controller_labels() */
    *(.text._Z15draw_3d_objects* .text._ZL15draw_3d_objects* .text._ZN12_GLOBAL__N_115draw_3d_objects*)  /* src/gl3d/menu_objects.cpp: draw_3d_objects() */
    *(.text._Z19clip_quad_to_window* .text._ZL19clip_quad_to_window* .text._ZN12_GLOBAL__N_119clip_quad_to_window*)  /* src/gl3d/sprite_queue.cpp: clip_quad_to_window(float (*) [4], int) */
    *(.text._Z7hw_draw* .text._ZL7hw_draw* .text._ZN12_GLOBAL__N_17hw_draw*)  /* src/screen/fonts.cpp: (anonymous namespace)::hw_draw(std::basic_string_view<char, std::char_traits<char> >, int, int, int, int) */
    *(.text._Z7lay_out* .text._ZL7lay_out* .text._ZN12_GLOBAL__N_17lay_out*)  /* src/gl3d/hw_fonts.cpp: (anonymous namespace)::lay_out((anonymous namespace)::TextJob const&, std::basic_string_view<char, std::char_traits<char> >) */
    *(.text._Z19focus_text_template* .text._ZL19focus_text_template* .text._ZN12_GLOBAL__N_119focus_text_template*)  /* src/frontend/screen_templates.cpp: focus_text_template(char const*, unsigned short, void (*)(icon_state_record*, menu_icon*, menu_screen*)) */
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_assignERKS4_ .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_assignERKS4_.*)
    *(.text._Z14set_colour_key* .text._ZL14set_colour_key* .text._ZN12_GLOBAL__N_114set_colour_key* .text._ZN13opengl_device12OpenGlDevice14set_colour_key* .text._ZNK13opengl_device12OpenGlDevice14set_colour_key*)  /* src/host/opengl_textures.cpp: opengl_device::OpenGlDevice::set_colour_key(HostTexture*, unsigned short) */
    *(.text._Z15release_texture* .text._ZL15release_texture* .text._ZN12_GLOBAL__N_115release_texture* .text._ZN13opengl_device12OpenGlDevice15release_texture* .text._ZNK13opengl_device12OpenGlDevice15release_texture*)  /* src/host/opengl_textures.cpp: opengl_device::OpenGlDevice::release_texture(HostTexture*) */
    *(.text._Z13poll_keyboard* .text._ZL13poll_keyboard* .text._ZN12_GLOBAL__N_113poll_keyboard*)  /* src/platform/input.cpp: poll_keyboard() */
    *(.text._Z18d3d_draw_triangles* .text._ZL18d3d_draw_triangles* .text._ZN12_GLOBAL__N_118d3d_draw_triangles*)  /* src/gl3d/gl_draw.cpp: d3d_draw_triangles(gl_context*, int, unsigned int const*) */
    *(.text._Z19try_alloc_untracked* .text._ZL19try_alloc_untracked* .text._ZN12_GLOBAL__N_119try_alloc_untracked*)  /* src/platform/memory.cpp: try_alloc_untracked(unsigned long) */
    *(.text._Z20d3d_init_from_config* .text._ZL20d3d_init_from_config* .text._ZN12_GLOBAL__N_120d3d_init_from_config*)  /* src/gl3d/d3d_framework.cpp: d3d_init_from_config(gl_device*) */
    *(.text._Z7rebuild* .text._ZL7rebuild* .text._ZN12_GLOBAL__N_17rebuild*)  /* src/gl3d/hw_camera.cpp: (anonymous namespace)::rebuild() */
    *(.text._Z12interp_key_a* .text._ZL12interp_key_a* .text._ZN12_GLOBAL__N_112interp_key_a*)  /* src/model/rotation_keys.cpp: interp_key_a(float const*, double*) */
    *(.text._Z12interp_key_b* .text._ZL12interp_key_b* .text._ZN12_GLOBAL__N_112interp_key_b*)  /* src/model/rotation_keys.cpp: interp_key_b(float const*, float const*, float*) */
    *(.text._Z13fill_defaults* .text._ZL13fill_defaults* .text._ZN12_GLOBAL__N_113fill_defaults*)  /* src/platform/settings.cpp: (anonymous namespace)::fill_defaults(settings_record&) */
    *(.text._Z14apply_settings* .text._ZL14apply_settings* .text._ZN12_GLOBAL__N_114apply_settings*)  /* src/platform/settings.cpp: (anonymous namespace)::apply_settings(settings_record const&) */
    *(.text._Z9each_word* .text._ZL9each_word* .text._ZN12_GLOBAL__N_19each_word*)  /* src/platform/settings.cpp: void (anonymous namespace)::each_word<settings_record const, settings_to_bytes(settings_record const&, unsigned char*)::{lambda(unsigned int const&)#1}>(settings_record const&, settings_to_bytes(settings_record const&, unsigned char*)::{lambda(unsigned int const&)#1}&&) */
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6appendEPKcm .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6appendEPKcm.*)
    *(.text._Z18database_file_path* .text._ZL18database_file_path* .text._ZN12_GLOBAL__N_118database_file_path*)  /* src/frontend/database_files.cpp: database_file_path[abi:cxx11](char const*) */
    *(.text._Z13read_dword_le* .text._ZL13read_dword_le* .text._ZN12_GLOBAL__N_113read_dword_le*)  /* src/gl3d/byte_io.cpp: read_dword_le(_IO_FILE*) */
    *(.text._Z20find_or_load_texture* .text._ZL20find_or_load_texture* .text._ZN12_GLOBAL__N_120find_or_load_texture*)  /* src/gl3d/texture_cache.cpp: find_or_load_texture(char const*) */
    *(.text._Z19image_file_read_for* .text._ZL19image_file_read_for* .text._ZN12_GLOBAL__N_119image_file_read_for*)  /* src/gl3d/texture_cache.cpp: image_file_read_for[abi:cxx11](char const*) */
    *(.text._Z12string_width* .text._ZL12string_width* .text._ZN12_GLOBAL__N_112string_width*)  /* src/screen/fonts.cpp: string_width(std::basic_string_view<char, std::char_traits<char> >) */
    *(.text._Z15font_char_width* .text._ZL15font_char_width* .text._ZN12_GLOBAL__N_115font_char_width*)  /* src/screen/fonts.cpp: font_char_width(int, unsigned char) */
    *(.text._Z16read_clip_window* .text._ZL16read_clip_window* .text._ZN12_GLOBAL__N_116read_clip_window*)  /* src/screen/screen.cpp: (anonymous namespace)::read_clip_window(int, ClipRect*) */
    *(.text._Z14drawable_scale* .text._ZL14drawable_scale* .text._ZN12_GLOBAL__N_114drawable_scale*)  /* src/host/window.cpp: (anonymous namespace)::drawable_scale(double*, double*) */
    *(.text._Z20load_display_picture* .text._ZL20load_display_picture* .text._ZN12_GLOBAL__N_120load_display_picture*)  /* src/frontend/screen_runner.cpp: load_display_picture(char const*) */
    *(.text._Z13host_user_dir* .text._ZL13host_user_dir* .text._ZN12_GLOBAL__N_113host_user_dir*)  /* src/host/paths.cpp: host_user_dir[abi:cxx11]() */
    *(.text._Z23host_not_regular_reason* .text._ZL23host_not_regular_reason* .text._ZN12_GLOBAL__N_123host_not_regular_reason*)  /* src/host/file_util.cpp: host_not_regular_reason[abi:cxx11](unsigned int) */
    *(.text._Z11use_program* .text._ZL11use_program* .text._ZN12_GLOBAL__N_111use_program* .text._ZN13opengl_device12OpenGlDevice11use_program* .text._ZNK13opengl_device12OpenGlDevice11use_program*)  /* src/host/opengl_programs.cpp: opengl_device::OpenGlDevice::use_program(unsigned int) */
    *(.text._Z14texture_format* .text._ZL14texture_format* .text._ZN12_GLOBAL__N_114texture_format* .text._ZN13opengl_device12OpenGlDevice14texture_format* .text._ZNK13opengl_device12OpenGlDevice14texture_format*)  /* src/host/opengl_textures.cpp: opengl_device::OpenGlDevice::texture_format(int) const */
    *(.text._Z15load_sprite_set* .text._ZL15load_sprite_set* .text._ZN12_GLOBAL__N_115load_sprite_set*)  /* src/gl3d/sprite_sets.cpp: load_sprite_set(char const*, unsigned char*, unsigned int) */
    *(.text._Z10first_page* .text._ZL10first_page* .text._ZN12_GLOBAL__N_110first_page*)  /* src/frontend/pages.cpp: first_page() */
    *(.text._Z14set_focus_icon* .text._ZL14set_focus_icon* .text._ZN12_GLOBAL__N_114set_focus_icon*)  /* src/frontend/menu_icons.cpp: set_focus_icon(menu_icon*) */
    *(.text._Z15host_save_begin* .text._ZL15host_save_begin* .text._ZN12_GLOBAL__N_115host_save_begin*)  /* src/host/file_util.cpp: host_save_begin(HostSave*, std::string const&) */
    *(.text._Z23set_texture_stage_state* .text._ZL23set_texture_stage_state* .text._ZN12_GLOBAL__N_123set_texture_stage_state* .text._ZN13opengl_device12OpenGlDevice23set_texture_stage_state* .text._ZNK13opengl_device12OpenGlDevice23set_texture_stage_state*)  /* src/host/opengl_drawing.cpp: opengl_device::OpenGlDevice::set_texture_stage_state(unsigned int, unsigned int, unsigned int) */
    *(.text._Z24host_set_monitor_standby* .text._ZL24host_set_monitor_standby* .text._ZN12_GLOBAL__N_124host_set_monitor_standby*)  /* src/host/window.cpp: host_set_monitor_standby(bool) */
    *(.text._Z14audio_callback* .text._ZL14audio_callback* .text._ZN12_GLOBAL__N_114audio_callback*)  /* src/host/audio.cpp: (anonymous namespace)::audio_callback(void*, unsigned char*, int) */
    *(.text._Z22host_attach_script_pad* .text._ZL22host_attach_script_pad* .text._ZN12_GLOBAL__N_122host_attach_script_pad*)  /* src/host/events.cpp: host_attach_script_pad() */
    *(.text._Z9load_file* .text._ZL9load_file* .text._ZN12_GLOBAL__N_19load_file*)  /* src/platform/files.cpp: load_file(char const*, unsigned int*) */
    *(.text._Z22host_name_stays_inside* .text._ZL22host_name_stays_inside* .text._ZN12_GLOBAL__N_122host_name_stays_inside*)  /* src/host/paths.cpp: host_name_stays_inside(char const*) */
    *(.text._Z18load_language_text* .text._ZL18load_language_text* .text._ZN12_GLOBAL__N_118load_language_text*)  /* src/platform/language.cpp: load_language_text() */
    *(.text._ZZ23settings_sections_there* .text._ZZL23settings_sections_there* .text._ZZN12_GLOBAL__N_123settings_sections_there*)
    *(.text._Z15tex_drop_pixels* .text._ZL15tex_drop_pixels* .text._ZN12_GLOBAL__N_115tex_drop_pixels*)  /* src/gl3d/texture_manager.cpp: tex_drop_pixels(char const*) */
    *(.text._Z14unclipped_rect* .text._ZL14unclipped_rect* .text._ZN12_GLOBAL__N_114unclipped_rect*)  /* src/frontend/menu_icons.cpp: (anonymous namespace)::unclipped_rect(menu_icon*) */
    *(.text._Z17host_picture_rect* .text._ZL17host_picture_rect* .text._ZN12_GLOBAL__N_117host_picture_rect*)  /* host_picture_rect() */
    *(.text._Z19centre_icon_text_at* .text._ZL19centre_icon_text_at* .text._ZN12_GLOBAL__N_119centre_icon_text_at*)  /* src/frontend/menu_icons.cpp: centre_icon_text_at(menu_icon*, int) */
    *(.text._Z10draw_icons* .text._ZL10draw_icons* .text._ZN12_GLOBAL__N_110draw_icons*)  /* src/frontend/menu_icons.cpp: draw_icons(menu_screen*) */
    *(.text._Z23queue_sprite_if_enabled* .text._ZL23queue_sprite_if_enabled* .text._ZN12_GLOBAL__N_123queue_sprite_if_enabled*)  /* src/gl3d/sprite_queue.cpp: queue_sprite_if_enabled(void const*, short, short, unsigned short, short, unsigned short, unsigned char) */
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2IS3_EEPKcRKS3_ .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2IS3_EEPKcRKS3_.*)
    *(.text._ZNSt10filesystem7__cxx114pathC2INSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES1_EERKT_NS1_6formatE .text._ZNSt10filesystem7__cxx114pathC2INSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES1_EERKT_NS1_6formatE.*)
    *(.text._Z17host_resolve_path* .text._ZL17host_resolve_path* .text._ZN12_GLOBAL__N_117host_resolve_path*)  /* src/host/paths.cpp: host_resolve_path(std::string const&, char const*) */
    *(.text._Z16host_start_video* .text._ZL16host_start_video* .text._ZN12_GLOBAL__N_116host_start_video*)  /* src/host/window.cpp: host_start_video(std::string*, bool*) */
    *(.text._Z7convert* .text._ZL7convert* .text._ZN12_GLOBAL__N_17convert*)  /* src/gl3d/texture_manager.cpp: (anonymous namespace)::convert(named_texture const&, DibSection const&, HostPixelFormat const&, unsigned int, unsigned int, std::vector<unsigned short>&, bool&, unsigned short&) */
    *(.text._Z21hold_caricature_frame* .text._ZL21hold_caricature_frame* .text._ZN12_GLOBAL__N_121hold_caricature_frame*)  /* src/frontend/front_end_graphics.cpp: hold_caricature_frame(int) */
    *(.text._Z10update_one* .text._ZL10update_one* .text._ZN12_GLOBAL__N_110update_one*)  /* src/gl3d/timer_pool.cpp: (anonymous namespace)::update_one((anonymous namespace)::AnimatedQuad*) */
    *(.text._Z12bind_texture* .text._ZL12bind_texture* .text._ZN12_GLOBAL__N_112bind_texture*)  /* src/gl3d/texture_cache.cpp: bind_texture(int) */
    *(.text._Z11finish_save* .text._ZL11finish_save* .text._ZN12_GLOBAL__N_111finish_save*)  /* src/host/file_util.cpp: (anonymous namespace)::finish_save(HostSave*, bool, bool) */
    *(.text._Z9folder_of* .text._ZL9folder_of* .text._ZN12_GLOBAL__N_19folder_of*)  /* src/host/file_util.cpp: (anonymous namespace)::folder_of(std::string const&) */
    *(.text._Z15set_colour_mode* .text._ZL15set_colour_mode* .text._ZN12_GLOBAL__N_115set_colour_mode*)  /* src/gl3d/render_state.cpp: set_colour_mode(unsigned int, unsigned int) */
    *(.text._Z14open_data_file* .text._ZL14open_data_file* .text._ZN12_GLOBAL__N_114open_data_file*)  /* src/platform/files.cpp: (anonymous namespace)::open_data_file(char const*, std::string*) */
    *(.text._Z8read_uvs* .text._ZL8read_uvs* .text._ZN12_GLOBAL__N_18read_uvs*)  /* src/model/tca_model.cpp: (anonymous namespace)::read_uvs(LeReader&, TcaUV*, int) */
    *(.text._Z9hand_lead* .text._ZL9hand_lead* .text._ZN12_GLOBAL__N_19hand_lead*)  /* src/model/skeleton.cpp: (anonymous namespace)::hand_lead(TcaMesh const&, float*) */
    *(.text._Z9root_pose* .text._ZL9root_pose* .text._ZN12_GLOBAL__N_19root_pose*)  /* src/model/skeleton.cpp: (anonymous namespace)::root_pose(SkeletonContext const*, PafAnimation const*, unsigned int, float*, float*) */
    *(.text._Z14front_end_main* .text._ZL14front_end_main* .text._ZN12_GLOBAL__N_114front_end_main*)  /* src/frontend/pages.cpp: front_end_main() */
    *(.text._Z13load_settings* .text._ZL13load_settings* .text._ZN12_GLOBAL__N_113load_settings*)  /* src/platform/settings.cpp: load_settings(settings_record&) */
    *(.text._Z9normalise* .text._ZL9normalise* .text._ZN12_GLOBAL__N_19normalise*)  /* src/host/settings_store.cpp: (anonymous namespace)::normalise(char const*) */
    *(.text._Z16file_faults_said* .text._ZL16file_faults_said* .text._ZN12_GLOBAL__N_116file_faults_said*)  /* src/platform/settings.cpp: (anonymous namespace)::file_faults_said(std::vector<std::string> const&) */
    *(.text._Z18host_settings_file* .text._ZL18host_settings_file* .text._ZN12_GLOBAL__N_118host_settings_file*)  /* src/host/settings_store.cpp: host_settings_file[abi:cxx11]() */
    *(.text._Z16host_pump_events* .text._ZL16host_pump_events* .text._ZN12_GLOBAL__N_116host_pump_events*)  /* src/host/events.cpp: host_pump_events() */
    *(.text._Z20read_hw_font_metrics* .text._ZL20read_hw_font_metrics* .text._ZN12_GLOBAL__N_120read_hw_font_metrics*)  /* src/gl3d/hw_fonts.cpp: read_hw_font_metrics(char const*, HwFontMetrics*, std::string*) */
    *(.text._Z13let_pixels_go* .text._ZL13let_pixels_go* .text._ZN12_GLOBAL__N_113let_pixels_go*)  /* src/gl3d/texture_manager.cpp: (anonymous namespace)::let_pixels_go(named_texture*) */
    *(.text._Z12setup_effect* .text._ZL12setup_effect* .text._ZN12_GLOBAL__N_112setup_effect*)  /* src/gl3d/menu_objects.cpp: (anonymous namespace)::setup_effect(menu_3d_object&, int, int) */
    *(.text._Z24read_keyboard_controller* .text._ZL24read_keyboard_controller* .text._ZN12_GLOBAL__N_124read_keyboard_controller*)  /* src/platform/controllers.cpp: read_keyboard_controller() */
    *(.text._ZNSt16allocator_traitsISaIN12_GLOBAL__N_110PadPressesEEE8allocateERS2_m .text._ZNSt16allocator_traitsISaIN12_GLOBAL__N_110PadPressesEEE8allocateERS2_m.*)
    *(.text._ZNSt15__new_allocatorIPNSt8__detail15_Hash_node_baseEE8allocateEmPKv .text._ZNSt15__new_allocatorIPNSt8__detail15_Hash_node_baseEE8allocateEmPKv.*)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC1EOS4_ .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC1EOS4_.*)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2EOS4_ .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2EOS4_.*)
    *(.text._ZStplIcSt11char_traitsIcESaIcEENSt7__cxx1112basic_stringIT_T0_T1_EERKS8_PKS5_ .text._ZStplIcSt11char_traitsIcESaIcEENSt7__cxx1112basic_stringIT_T0_T1_EERKS8_PKS5_.*)
    *(.text._ZNSt17_Function_handlerIFbRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEEZ23remove_unfinished_savesvEUlS7_E_E10_M_managerERSt9_Any_dataRKSB_St18_Manager_operation .text._ZNSt17_Function_handlerIFbRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEEZ23remove_unfinished_savesvEUlS7_E_E10_M_managerERSt9_Any_dataRKSB_St18_Manager_operation.*)
    *(.text._Z23restart_3d_object_timer* .text._ZL23restart_3d_object_timer* .text._ZN12_GLOBAL__N_123restart_3d_object_timer*)  /* src/gl3d/menu_objects.cpp: restart_3d_object_timer(int, int) */
    *(.text._Z19set_bilinear_filter* .text._ZL19set_bilinear_filter* .text._ZN12_GLOBAL__N_119set_bilinear_filter*)  /* src/gl3d/render_state.cpp: set_bilinear_filter(unsigned int) */
    *(.text._Z12set_z_buffer* .text._ZL12set_z_buffer* .text._ZN12_GLOBAL__N_112set_z_buffer*)  /* src/gl3d/render_state.cpp: set_z_buffer(unsigned int) */
    *(.text._Z11set_texture* .text._ZL11set_texture* .text._ZN12_GLOBAL__N_111set_texture* .text._ZN13opengl_device12OpenGlDevice11set_texture* .text._ZNK13opengl_device12OpenGlDevice11set_texture*)  /* src/host/opengl_textures.cpp: opengl_device::OpenGlDevice::set_texture(unsigned int, HostTexture*) */
    *(.text._Z21gl_transform_vertices* .text._ZL21gl_transform_vertices* .text._ZN12_GLOBAL__N_121gl_transform_vertices*)  /* src/gl3d/gl_pipeline.cpp: gl_transform_vertices() */
    *(.text._Z19gl_project_vertices* .text._ZL19gl_project_vertices* .text._ZN12_GLOBAL__N_119gl_project_vertices*)  /* src/gl3d/gl_pipeline.cpp: gl_project_vertices() */
    *(.text._ZSt9__find_ifIN9__gnu_cxx17__normal_iteratorIPPFvRK15HostWindowEventESt6vectorIS6_SaIS6_EEEENS0_5__ops16_Iter_equals_valIKS6_EEET_SG_SG_T0_St26random_access_iterator_tag .text._ZSt9__find_ifIN9__gnu_cxx17__normal_iteratorIPPFvRK15HostWindowEventESt6vectorIS6_SaIS6_EEEENS0_5__ops16_Iter_equals_valIKS6_EEET_SG_SG_T0_St26random_access_iterator_tag.*)
    *(.text._Z9fast_rate* .text._ZL9fast_rate* .text._ZN12_GLOBAL__N_19fast_rate*)  /* src/host/clock.cpp: (anonymous namespace)::fast_rate() */
    *(.text._Z16set_render_state* .text._ZL16set_render_state* .text._ZN12_GLOBAL__N_116set_render_state* .text._ZN13opengl_device12OpenGlDevice16set_render_state* .text._ZNK13opengl_device12OpenGlDevice16set_render_state*)  /* src/host/opengl_drawing.cpp: opengl_device::OpenGlDevice::set_render_state(unsigned int, unsigned int) */
    *(.text._Z4send* .text._ZL4send* .text._ZN12_GLOBAL__N_14send*)  /* src/gl3d/render_state.cpp: void (anonymous namespace)::send<2ul>((anonymous namespace)::StateSend const (&) [2ul]) */
    *(.text._Z18host_count_devices* .text._ZL18host_count_devices* .text._ZN12_GLOBAL__N_118host_count_devices*)  /* src/host/host_input.cpp: host_count_devices(HostDeviceKind) */
    *(.text._Z17host_screen_shown* .text._ZL17host_screen_shown* .text._ZN12_GLOBAL__N_117host_screen_shown*)  /* src/host/events.cpp: host_screen_shown(char const*) */
    *(.text._Z8read_all* .text._ZL8read_all* .text._ZN12_GLOBAL__N_18read_all*)  /* src/platform/files.cpp: (anonymous namespace)::read_all(_IO_FILE*, char const*, void*, unsigned int) */
    *(.text._Z15load_animations* .text._ZL15load_animations* .text._ZN12_GLOBAL__N_115load_animations*)  /* src/model/anim_table.cpp: load_animations() */
    *(.text._Z9data_path* .text._ZL9data_path* .text._ZN12_GLOBAL__N_19data_path*)  /* src/platform/files.cpp: data_path(char const*) */
    *(.text._Z19load_database_files* .text._ZL19load_database_files* .text._ZN12_GLOBAL__N_119load_database_files*)  /* src/frontend/database_files.cpp: load_database_files() */
    *(.text._Z13pump_messages* .text._ZL13pump_messages* .text._ZN12_GLOBAL__N_113pump_messages*)  /* src/platform/message_pump.cpp: pump_messages() */
    *(.text._Z15shell_host_hook* .text._ZL15shell_host_hook* .text._ZN12_GLOBAL__N_115shell_host_hook*)  /* src/gl3d/window_shell.cpp: (anonymous namespace)::shell_host_hook(HostMessage const&) */
    *(.text._Z15glw_window_proc* .text._ZL15glw_window_proc* .text._ZN12_GLOBAL__N_115glw_window_proc*)  /* src/gl3d/window_shell.cpp: glw_window_proc(HostWindow*, unsigned int, unsigned int, unsigned int) */
    *(.text._Z12drop_surface* .text._ZL12drop_surface* .text._ZN12_GLOBAL__N_112drop_surface*)  /* src/gl3d/texture_manager.cpp: (anonymous namespace)::drop_surface(named_texture*, bool) */
    *(.text._Z18load_tile_textures* .text._ZL18load_tile_textures* .text._ZN12_GLOBAL__N_118load_tile_textures*)  /* src/gl3d/menu_objects.cpp: load_tile_textures() */
    *(.text._Z11move_cursor* .text._ZL11move_cursor* .text._ZN12_GLOBAL__N_111move_cursor*)  /* src/frontend/screen_runner.cpp: (anonymous namespace)::move_cursor(int, int) */
    *(.text._Z16create_3d_object* .text._ZL16create_3d_object* .text._ZN12_GLOBAL__N_116create_3d_object*)  /* src/gl3d/menu_objects.cpp: create_3d_object(unsigned int const*, int, int, int) */
    *(.text._Z13d3d_end_scene* .text._ZL13d3d_end_scene* .text._ZN12_GLOBAL__N_113d3d_end_scene*)  /* src/gl3d/gl_draw.cpp: d3d_end_scene(gl_context*) */
    *(.text._Z15gl_swap_buffers* .text._ZL15gl_swap_buffers* .text._ZN12_GLOBAL__N_115gl_swap_buffers*)  /* src/gl3d/gl_draw.cpp: gl_swap_buffers() */
    *(.text._Z7present* .text._ZL7present* .text._ZN12_GLOBAL__N_17present* .text._ZN13opengl_device12OpenGlDevice7present* .text._ZNK13opengl_device12OpenGlDevice7present*)  /* src/host/opengl_device.cpp: opengl_device::OpenGlDevice::present() */
    *(.text._Z28host_take_screenshot_request* .text._ZL28host_take_screenshot_request* .text._ZN12_GLOBAL__N_128host_take_screenshot_request*)  /* src/host/screenshot_file.cpp: host_take_screenshot_request(std::string*) */
    *(.text._Z16draw_frame_icons* .text._ZL16draw_frame_icons* .text._ZN12_GLOBAL__N_116draw_frame_icons*)  /* src/frontend/screen_runner.cpp: (anonymous namespace)::draw_frame_icons(menu_screen*) */
    *(.text._Z18update_icon_states* .text._ZL18update_icon_states* .text._ZN12_GLOBAL__N_118update_icon_states*)  /* src/frontend/menu_icons.cpp: update_icon_states(menu_screen*) */
    *(.text._Z26host_claim_single_instance* .text._ZL26host_claim_single_instance* .text._ZN12_GLOBAL__N_126host_claim_single_instance*)  /* src/host/instance.cpp: host_claim_single_instance(char const*, std::string*) */
    *(.text._Z18remove_stale_saves* .text._ZL18remove_stale_saves* .text._ZN12_GLOBAL__N_118remove_stale_saves*)  /* src/host/file_util.cpp: (anonymous namespace)::remove_stale_saves(std::string const&, std::function<bool (std::string const&)> const&, std::vector<std::string>*) */
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6assignEPKc .text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6assignEPKc.*)
    *(.text._Z7restore* .text._ZL7restore* .text._ZN12_GLOBAL__N_17restore*)  /* src/gl3d/texture_manager.cpp: (anonymous namespace)::restore(named_texture*, HostRenderDevice*) */
    *(.text._Z17enumerate_formats* .text._ZL17enumerate_formats* .text._ZN12_GLOBAL__N_117enumerate_formats*)  /* src/gl3d/texture_manager.cpp: (anonymous namespace)::enumerate_formats(HostRenderDevice*, (anonymous namespace)::FormatSearch&) */
    *(.text._Z12read_texture* .text._ZL12read_texture* .text._ZN12_GLOBAL__N_112read_texture* .text._ZN13opengl_device12OpenGlDevice12read_texture* .text._ZNK13opengl_device12OpenGlDevice12read_texture*)  /* src/host/opengl_textures.cpp: opengl_device::OpenGlDevice::read_texture(HostTexture*, unsigned short*) */
    *(.text._Z17bring_in_hardware* .text._ZL17bring_in_hardware* .text._ZN12_GLOBAL__N_117bring_in_hardware*)  /* src/frontend/screen_runner.cpp: (anonymous namespace)::bring_in_hardware() */
    *(.text._Z15d3d_begin_scene* .text._ZL15d3d_begin_scene* .text._ZN12_GLOBAL__N_115d3d_begin_scene*)  /* src/gl3d/gl_draw.cpp: d3d_begin_scene(gl_context*) */
    *(.text._Z14draw_triangles* .text._ZL14draw_triangles* .text._ZN12_GLOBAL__N_114draw_triangles*)  /* src/gl3d/gl_draw.cpp: (anonymous namespace)::draw_triangles(gl_context*, int, unsigned int const*, unsigned int const*) */
    *(.text._Z14end_2d_overlay* .text._ZL14end_2d_overlay* .text._ZN12_GLOBAL__N_114end_2d_overlay*)  /* src/gl3d/hw_camera.cpp: end_2d_overlay() */
    *(.text._Z12driver_count* .text._ZL12driver_count* .text._ZN12_GLOBAL__N_112driver_count* .text._ZN13opengl_device12_GLOBAL__N_114OpenGlProvider12driver_count* .text._ZNK13opengl_device12_GLOBAL__N_114OpenGlProvider12driver_count*)  /* src/host/opengl_device.cpp: opengl_device::(anonymous namespace)::OpenGlProvider::driver_count() const */
    *(.text._ZZ8own_bits* .text._ZZL8own_bits* .text._ZZN12_GLOBAL__N_18own_bits*)
    *(.text._Z23d3d_build_for_selection* .text._ZL23d3d_build_for_selection* .text._ZN12_GLOBAL__N_123d3d_build_for_selection*)  /* src/gl3d/d3d_framework.cpp: d3d_build_for_selection(HostWindow*) */
    *(.text._Z10run_toggle* .text._ZL10run_toggle* .text._ZN12_GLOBAL__N_110run_toggle*)  /* src/gl3d/render_state.cpp: void (anonymous namespace)::run_toggle<12ul, 7ul>((anonymous namespace)::Toggle&, (anonymous namespace)::StateSend const (&) [12ul], (anonymous namespace)::StateSend const (&) [7ul]) */
    *(.text._Z9parse_paf* .text._ZL9parse_paf* .text._ZN12_GLOBAL__N_19parse_paf*)  /* src/model/paf.cpp: parse_paf(unsigned char const*, unsigned int, char const**) */
    *(.text._Z13expand_script* .text._ZL13expand_script* .text._ZN12_GLOBAL__N_113expand_script*)  /* src/model/anim_table.cpp: (anonymous namespace)::expand_script(int, char const*, unsigned char*) */
    *(.text._Z17interpolate_joint* .text._ZL17interpolate_joint* .text._ZN12_GLOBAL__N_117interpolate_joint*)  /* src/model/skeleton.cpp: interpolate_joint(PafAnimation const*, int, unsigned int, unsigned int, float, float*, float*) */
    *(.text._Z16foreign_sections* .text._ZL16foreign_sections* .text._ZN12_GLOBAL__N_116foreign_sections*)  /* src/platform/settings.cpp: (anonymous namespace)::foreign_sections() */
    *(.text._Z10build_pool* .text._ZL10build_pool* .text._ZN12_GLOBAL__N_110build_pool*)  /* src/display/replay.cpp: (anonymous namespace)::build_pool(unsigned int) */
    *(.text._Z24load_front_end_resources* .text._ZL24load_front_end_resources* .text._ZN12_GLOBAL__N_124load_front_end_resources*)  /* src/frontend/resources.cpp: load_front_end_resources() */
    *(.text._ZStplIcSt11char_traitsIcESaIcEENSt7__cxx1112basic_stringIT_T0_T1_EEPKS5_RKS8_ .text._ZStplIcSt11char_traitsIcESaIcEENSt7__cxx1112basic_stringIT_T0_T1_EEPKS5_RKS8_.*)
    *(.text._Z23open_data_file_if_there* .text._ZL23open_data_file_if_there* .text._ZN12_GLOBAL__N_123open_data_file_if_there*)  /* src/platform/files.cpp: open_data_file_if_there(char const*, std::string*) */
    *(.text._Z11onto_device* .text._ZL11onto_device* .text._ZN12_GLOBAL__N_111onto_device*)  /* src/gl3d/texture_cache.cpp: (anonymous namespace)::onto_device((anonymous namespace)::CacheEntry const&) */
    *(.text._Z12run_recorded* .text._ZL12run_recorded* .text._ZN12_GLOBAL__N_112run_recorded* .text._ZN13opengl_device12OpenGlDevice12run_recorded* .text._ZNK13opengl_device12OpenGlDevice12run_recorded*)  /* src/host/opengl_drawing.cpp: opengl_device::OpenGlDevice::run_recorded() */
    *(.text._Z5clear* .text._ZL5clear* .text._ZN12_GLOBAL__N_15clear* .text._ZN13opengl_device12OpenGlDevice5clear* .text._ZNK13opengl_device12OpenGlDevice5clear*)  /* src/host/opengl_drawing.cpp: opengl_device::OpenGlDevice::clear(unsigned int, float) */
    *(.text._Z23move_controller_checked* .text._ZL23move_controller_checked* .text._ZN12_GLOBAL__N_123move_controller_checked*)  /* src/frontend/controller_assign.cpp: (anonymous namespace)::move_controller_checked(int, unsigned char, bool) */
    /* a match and its pause menu */
    *(.text._Z15free_tca_arrays* .text._ZL15free_tca_arrays* .text._ZN12_GLOBAL__N_115free_tca_arrays*)  /* free_tca_arrays(ModelContainer*) */
    *(.text._Z12run_on_start* .text._ZL12run_on_start* .text._ZN12_GLOBAL__N_112run_on_start*)  /* src/players/anim_start.cpp: run_on_start(PlayerSlot*, unsigned int) */
    *(.text._Z14settle_gathers* .text._ZL14settle_gathers* .text._ZN12_GLOBAL__N_114settle_gathers*)  /* src/players/frame_events.cpp: settle_gathers() */
    *(.text._Z14sort_from_kept* .text._ZL14sort_from_kept* .text._ZN12_GLOBAL__N_114sort_from_kept*)  /* src/match/proposals.cpp: void (anonymous namespace)::sort_from_kept<short>((anonymous namespace)::KeptOrder&, PlayerSlot**, short*, int, (anonymous namespace)::PlaceByMan const&) */
    *(.text._Z18render_match_frame* .text._ZL18render_match_frame* .text._ZN12_GLOBAL__N_118render_match_frame*)  /* src/matchscreen/match_screen.cpp: render_match_frame() */
    *(.text._Z16draw_name_labels* .text._ZL16draw_name_labels* .text._ZN12_GLOBAL__N_116draw_name_labels*)  /* src/matchscreen/match_screen.cpp: draw_name_labels() */
    *(.text._Z18pose_skinned_model* .text._ZL18pose_skinned_model* .text._ZN12_GLOBAL__N_118pose_skinned_model*)  /* src/display/model_instances.cpp: pose_skinned_model(ModelInstance*, AnimSlot const&, float const*, int, AnimSlot const&, int) */
    *(.text._Z17draw_texture_slot* .text._ZL17draw_texture_slot* .text._ZN12_GLOBAL__N_117draw_texture_slot*)  /* src/display/match_scene.cpp: draw_texture_slot(int) */
    *(.text._Z11place_model* .text._ZL11place_model* .text._ZN12_GLOBAL__N_111place_model*)  /* src/display/model_instances.cpp: place_model(ModelInstance*, float const*, float const*, float const*) */
    *(.text._Z11fill_buffer* .text._ZL11fill_buffer* .text._ZN12_GLOBAL__N_111fill_buffer*)  /* src/platform/samples.cpp: (anonymous namespace)::fill_buffer(HostSoundBuffer*, unsigned char const*, unsigned int, char const*) */
    *(.text._Z19install_sample_file* .text._ZL19install_sample_file* .text._ZN12_GLOBAL__N_119install_sample_file*)  /* src/platform/samples.cpp: install_sample_file(char const*, unsigned int, unsigned int, int, unsigned int) */
    *(.text._Z9game_tick* .text._ZL9game_tick* .text._ZN12_GLOBAL__N_19game_tick*)  /* src/match/game_tick.cpp: game_tick(unsigned int) */
    *(.text._Z22capture_men_for_replay* .text._ZL22capture_men_for_replay* .text._ZN12_GLOBAL__N_122capture_men_for_replay*)  /* src/display/replay.cpp: capture_men_for_replay(PlayerSlot const*, unsigned char*, int) */
    *(.text._Z12enter_replay* .text._ZL12enter_replay* .text._ZN12_GLOBAL__N_112enter_replay*)  /* src/display/replay_screen.cpp: enter_replay() */
    *(.text._Z9step_ball* .text._ZL9step_ball* .text._ZN12_GLOBAL__N_19step_ball*)  /* src/match/ball.cpp: (anonymous namespace)::step_ball(BallState*, int, bool) */
    *(.text._Z21advance_man_animation* .text._ZL21advance_man_animation* .text._ZN12_GLOBAL__N_121advance_man_animation*)  /* src/players/anim_driver.cpp: advance_man_animation(PlayerSlot*) */
    *(.text._Z19free_camera_control* .text._ZL19free_camera_control* .text._ZN12_GLOBAL__N_119free_camera_control*)  /* src/display/camera_presets.cpp: free_camera_control(int, int, int, int) */
    *(.text._Z13camera_update* .text._ZL13camera_update* .text._ZN12_GLOBAL__N_113camera_update*)  /* camera_update(CameraPreset*) */
    *(.text._Z24service_scheduled_effect* .text._ZL24service_scheduled_effect* .text._ZN12_GLOBAL__N_124service_scheduled_effect*)  /* src/display/match_sound.cpp: service_scheduled_effect() */
    *(.text._Z16men_maybe_within* .text._ZL16men_maybe_within* .text._ZN12_GLOBAL__N_116men_maybe_within*)  /* src/players/man_queries.cpp: men_maybe_within(int, int, int) */
    *(.text._Z16man_acceleration* .text._ZL16man_acceleration* .text._ZN12_GLOBAL__N_116man_acceleration*)  /* src/players/man_queries.cpp: (anonymous namespace)::man_acceleration(PlayerSlot const*) */
    *(.text._Z10commentate* .text._ZL10commentate* .text._ZN12_GLOBAL__N_110commentate*)  /* src/display/commentary.cpp: commentate(CommentaryGroup, int, int, int, int, int) */
    *(.text._Z16run_to_role_spot* .text._ZL16run_to_role_spot* .text._ZN12_GLOBAL__N_116run_to_role_spot*)  /* src/match/proposals.cpp: run_to_role_spot(PlayerSlot*, FormationSpot const*) */
    *(.text._Z19update_team_overlay* .text._ZL19update_team_overlay* .text._ZN12_GLOBAL__N_119update_team_overlay*)  /* src/display/set_play_overlay.cpp: update_team_overlay(TeamRecord*, OverlayPhase, int) */
    *(.text._Z17assign_option_men* .text._ZL17assign_option_men* .text._ZN12_GLOBAL__N_117assign_option_men*)  /* src/match/stoppages.cpp: assign_option_men(TeamRecord*, PlayerSlot**) */
    *(.text._Z16anim_event_siren* .text._ZL16anim_event_siren* .text._ZN12_GLOBAL__N_116anim_event_siren*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_siren(PlayerSlot*) */
    *(.text._Z20hold_free_kick_award* .text._ZL20hold_free_kick_award* .text._ZN12_GLOBAL__N_120hold_free_kick_award*)  /* hold_free_kick_award() */
    *(.text._Z24place_leads_for_set_kick* .text._ZL24place_leads_for_set_kick* .text._ZN12_GLOBAL__N_124place_leads_for_set_kick*)  /* src/match/set_kicks.cpp: place_leads_for_set_kick(PlayerSlot*, int, int, int) */
    *(.text._Z25run_to_spot_clear_of_mark* .text._ZL25run_to_spot_clear_of_mark* .text._ZN12_GLOBAL__N_125run_to_spot_clear_of_mark*)  /* src/match/formation.cpp: run_to_spot_clear_of_mark(PlayerSlot*, FormationSpots const*, int, int, int) */
    *(.text._Z24anim_event_set_kick_flag* .text._ZL24anim_event_set_kick_flag* .text._ZN12_GLOBAL__N_124anim_event_set_kick_flag*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_set_kick_flag(PlayerSlot*) */
    *(.text._Z20launch_ball_to_point* .text._ZL20launch_ball_to_point* .text._ZN12_GLOBAL__N_120launch_ball_to_point*)  /* src/match/ball_contacts.cpp: launch_ball_to_point(PlayerSlot*, int, int, int, unsigned char, int, short, unsigned short) */
    *(.text._Z16direct_open_play* .text._ZL16direct_open_play* .text._ZN12_GLOBAL__N_116direct_open_play*)  /* src/match/set_play_director.cpp: direct_open_play() */
    *(.text._Z12raise_grudge* .text._ZL12raise_grudge* .text._ZN12_GLOBAL__N_112raise_grudge*)  /* src/players/team_ai.cpp: raise_grudge(PlayerSlot*, PlayerSlot*, int) */
    *(.text._Z21rate_teammate_options* .text._ZL21rate_teammate_options* .text._ZN12_GLOBAL__N_121rate_teammate_options*)  /* src/match/set_play_director.cpp: rate_teammate_options(PlayerSlot*) */
    *(.text._Z21carrier_consider_shot* .text._ZL21carrier_consider_shot* .text._ZN12_GLOBAL__N_121carrier_consider_shot*)  /* src/match/proposals.cpp: carrier_consider_shot(PlayerSlot*) */
    *(.text._Z25carrier_react_to_opponent* .text._ZL25carrier_react_to_opponent* .text._ZN12_GLOBAL__N_125carrier_react_to_opponent*)  /* src/match/man_behaviours.cpp: carrier_react_to_opponent(PlayerSlot*, int) */
    *(.text._Z10post_rings* .text._ZL10post_rings* .text._ZN12_GLOBAL__N_110post_rings*)  /* src/match/stoppages.cpp: (anonymous namespace)::post_rings(int, int, bool, bool) */
    *(.text._ZSt22__stable_sort_adaptiveIN9__gnu_cxx17__normal_iteratorIPN12_GLOBAL__N_113ScriptedEventESt6vectorIS3_SaIS3_EEEES4_lNS0_5__ops15_Iter_comp_iterIZ22host_load_event_scriptRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSG_EUlRKS3_SL_E0_EEEvT_SO_T0_T1_T2_ .text._ZSt22__stable_sort_adaptiveIN9__gnu_cxx17__normal_iteratorIPN12_GLOBAL__N_113ScriptedEventESt6vectorIS3_SaIS3_EEEES4_lNS0_5__ops15_Iter_comp_iterIZ22host_load_event_scriptRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSG_EUlRKS3_SL_E0_EEEvT_SO_T0_T1_T2_.*)
    *(.text._Z27start_icon_close_animations* .text._ZL27start_icon_close_animations* .text._ZN12_GLOBAL__N_127start_icon_close_animations*)  /* src/frontend/menu_icons.cpp: start_icon_close_animations(menu_screen*) */
    *(.text._Z25hand_over_team_selections* .text._ZL25hand_over_team_selections* .text._ZN12_GLOBAL__N_125hand_over_team_selections*)  /* src/frontend/team_tactics.cpp: hand_over_team_selections() */
    *(.text._Z15new_match_steps* .text._ZL15new_match_steps* .text._ZN12_GLOBAL__N_115new_match_steps*)  /* src/match/match_setup.cpp: (anonymous namespace)::new_match_steps(bool) */
    *(.text._Z13reset_cameras* .text._ZL13reset_cameras* .text._ZN12_GLOBAL__N_113reset_cameras*)  /* src/display/camera_presets.cpp: reset_cameras(int) */
    *(.text._Z15set_match_state* .text._ZL15set_match_state* .text._ZN12_GLOBAL__N_115set_match_state*)  /* src/match/state_entry.cpp: set_match_state(int) */
    *(.text._Z19say_unless_speaking* .text._ZL19say_unless_speaking* .text._ZN12_GLOBAL__N_119say_unless_speaking*)  /* src/display/commentary.cpp: say_unless_speaking(CommentaryGroup) */
    *(.text._Z20load_model_container* .text._ZL20load_model_container* .text._ZN12_GLOBAL__N_120load_model_container*)  /* src/display/match_scene.cpp: load_model_container(char const*) */
    *(.text._Z17free_shadow_lists* .text._ZL17free_shadow_lists* .text._ZN12_GLOBAL__N_117free_shadow_lists*)  /* src/display/scene_lighting.cpp: free_shadow_lists() */
    *(.text._Z20build_instance_lists* .text._ZL20build_instance_lists* .text._ZN12_GLOBAL__N_120build_instance_lists*)  /* src/display/model_instances.cpp: build_instance_lists(ModelInstance*) */
    *(.text._Z16mat3_from_angles* .text._ZL16mat3_from_angles* .text._ZN12_GLOBAL__N_116mat3_from_angles*)  /* src/model/rotation.cpp: mat3_from_angles(double*, float, float, float) */
    *(.text._Z11free_sample* .text._ZL11free_sample* .text._ZN12_GLOBAL__N_111free_sample*)  /* src/platform/samples.cpp: free_sample(int) */
    *(.text._Z11lock_sample* .text._ZL11lock_sample* .text._ZN12_GLOBAL__N_111lock_sample*)  /* src/platform/samples.cpp: lock_sample(int, unsigned int, void**) */
    *(.text._Z15duplicate_voice* .text._ZL15duplicate_voice* .text._ZN12_GLOBAL__N_115duplicate_voice*)  /* src/platform/samples.cpp: (anonymous namespace)::duplicate_voice(SampleSlot&, int, HostSoundBuffer*) */
    *(.text._Z23collect_pass_candidates* .text._ZL23collect_pass_candidates* .text._ZN12_GLOBAL__N_123collect_pass_candidates*)  /* src/match/man_behaviours.cpp: collect_pass_candidates() */
    *(.text._ZN13ModelInstanceaSEOS_ .text._ZN13ModelInstanceaSEOS_.*)
    *(.text._Z21host_sound_set_volume* .text._ZL21host_sound_set_volume* .text._ZN12_GLOBAL__N_121host_sound_set_volume*)  /* src/host/audio.cpp: host_sound_set_volume(HostSoundBuffer*, int) */
    *(.text._Z19free_model_instance* .text._ZL19free_model_instance* .text._ZN12_GLOBAL__N_119free_model_instance*)  /* src/display/model_instances.cpp: free_model_instance(ModelInstance*) */
    *(.text._Z21create_model_instance* .text._ZL21create_model_instance* .text._ZN12_GLOBAL__N_121create_model_instance*)  /* src/display/match_scene.cpp: create_model_instance(ModelInstance*, char const*, float, ModelContainer*, char const*, char const* const*, int) */
    *(.text._Z14countdown_open* .text._ZL14countdown_open* .text._ZN12_GLOBAL__N_114countdown_open*)  /* src/display/display_hooks.cpp: (anonymous namespace)::countdown_open() */
    *(.text._Z8push_man* .text._ZL8push_man* .text._ZN12_GLOBAL__N_18push_man*)  /* src/players/man_queries.cpp: push_man(PlayerSlot*, PlayerSlot const*, int, int) */
    *(.text._Z20reload_overlay_model* .text._ZL20reload_overlay_model* .text._ZN12_GLOBAL__N_120reload_overlay_model*)  /* src/display/match_scene.cpp: reload_overlay_model() */
    *(.text._Z16face_the_line_up* .text._ZL16face_the_line_up* .text._ZN12_GLOBAL__N_116face_the_line_up*)  /* src/match/set_play_director.cpp: (anonymous namespace)::face_the_line_up(PlayerSlot*) */
    *(.text._Z13job_coin_toss* .text._ZL13job_coin_toss* .text._ZN12_GLOBAL__N_113job_coin_toss*)  /* src/match/officials.cpp: (anonymous namespace)::job_coin_toss(PlayerSlot*) */
    *(.text._Z23choose_situation_remark* .text._ZL23choose_situation_remark* .text._ZN12_GLOBAL__N_123choose_situation_remark*)  /* src/display/commentary.cpp: choose_situation_remark() */
    *(.text._Z21captains_to_positions* .text._ZL21captains_to_positions* .text._ZN12_GLOBAL__N_121captains_to_positions*)  /* src/match/set_play_director.cpp: captains_to_positions() */
    *(.text._Z27anim_event_clear_busy_count* .text._ZL27anim_event_clear_busy_count* .text._ZN12_GLOBAL__N_127anim_event_clear_busy_count*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_clear_busy_count(PlayerSlot*) */
    *(.text._Z29anim_event_umpire_signal_done* .text._ZL29anim_event_umpire_signal_done* .text._ZN12_GLOBAL__N_129anim_event_umpire_signal_done*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_umpire_signal_done(PlayerSlot*) */
    *(.text._Z12give_ball_to* .text._ZL12give_ball_to* .text._ZN12_GLOBAL__N_112give_ball_to*)  /* src/match/possession.cpp: give_ball_to(PlayerSlot*) */
    *(.text._Z17stamp_remark_time* .text._ZL17stamp_remark_time* .text._ZN12_GLOBAL__N_117stamp_remark_time*)  /* src/display/display_hooks.cpp: (anonymous namespace)::stamp_remark_time() */
    *(.text._Z18umpire_launch_ball* .text._ZL18umpire_launch_ball* .text._ZN12_GLOBAL__N_118umpire_launch_ball*)  /* src/match/ball_contacts.cpp: umpire_launch_ball(short, short) */
    *(.text._Z11skill_value* .text._ZL11skill_value* .text._ZN12_GLOBAL__N_111skill_value*)  /* src/players/locomotion.cpp: skill_value(PlayerSlot const*, int, int) */
    *(.text._Z14contest_upkeep* .text._ZL14contest_upkeep* .text._ZN12_GLOBAL__N_114contest_upkeep*)  /* src/players/contest_groups.cpp: contest_upkeep(PlayerSlot*) */
    *(.text._Z21update_contest_groups* .text._ZL21update_contest_groups* .text._ZN12_GLOBAL__N_121update_contest_groups*)  /* src/players/contest_groups.cpp: update_contest_groups() */
    *(.text._Z17scan_grid_pattern* .text._ZL17scan_grid_pattern* .text._ZN12_GLOBAL__N_117scan_grid_pattern*)  /* src/players/occupancy.cpp: scan_grid_pattern(PlayerSlot const*, signed char const*, int) */
    *(.text._Z19set_kick_clock_mark* .text._ZL19set_kick_clock_mark* .text._ZN12_GLOBAL__N_119set_kick_clock_mark*)  /* src/match/state_entry.cpp: (anonymous namespace)::set_kick_clock_mark() */
    *(.text._Z18encroachment_check* .text._ZL18encroachment_check* .text._ZN12_GLOBAL__N_118encroachment_check*)  /* src/match/match_flow.cpp: (anonymous namespace)::encroachment_check() */
    *(.text._Z22follow_set_kick_flight* .text._ZL22follow_set_kick_flight* .text._ZN12_GLOBAL__N_122follow_set_kick_flight*)  /* follow_set_kick_flight() */
    *(.text._Z18anim_facing_offset* .text._ZL18anim_facing_offset* .text._ZN12_GLOBAL__N_118anim_facing_offset*)  /* src/players/man_queries.cpp: anim_facing_offset(PlayerSlot const*) */
    *(.text._Z10wipe_start* .text._ZL10wipe_start* .text._ZN12_GLOBAL__N_110wipe_start*)  /* src/gl3d/transitions.cpp: (anonymous namespace)::wipe_start(HwTransition*, int, int) */
    *(.text._ZNKSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE7compareEPKc .text._ZNKSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE7compareEPKc.*)
    *(.text._ZNSt6vectorIN12_GLOBAL__N_113ScriptedEventESaIS1_EE12emplace_backIJS1_EEERS1_DpOT_ .text._ZNSt6vectorIN12_GLOBAL__N_113ScriptedEventESaIS1_EE12emplace_backIJS1_EEERS1_DpOT_.*)
    *(.text._ZSt16__merge_adaptiveIN9__gnu_cxx17__normal_iteratorIPN12_GLOBAL__N_113ScriptedEventESt6vectorIS3_SaIS3_EEEElS4_NS0_5__ops15_Iter_comp_iterIZ22host_load_event_scriptRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSG_EUlRKS3_SL_E0_EEEvT_SO_SO_T0_SP_T1_SP_T2_ .text._ZSt16__merge_adaptiveIN9__gnu_cxx17__normal_iteratorIPN12_GLOBAL__N_113ScriptedEventESt6vectorIS3_SaIS3_EEEElS4_NS0_5__ops15_Iter_comp_iterIZ22host_load_event_scriptRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSG_EUlRKS3_SL_E0_EEEvT_SO_SO_T0_SP_T1_SP_T2_.*)
    *(.text._Z23load_match_presentation* .text._ZL23load_match_presentation* .text._ZN12_GLOBAL__N_123load_match_presentation*)  /* src/display/display_hooks.cpp: (anonymous namespace)::load_match_presentation(MatchSetUpMode) */
    *(.text._Z15hardware_switch* .text._ZL15hardware_switch* .text._ZN12_GLOBAL__N_115hardware_switch*)  /* src/display/display_hooks.cpp: (anonymous namespace)::hardware_switch() */
    *(.text._Z21hw_transition_running* .text._ZL21hw_transition_running* .text._ZN12_GLOBAL__N_121hw_transition_running*)  /* src/gl3d/display_device.cpp: hw_transition_running() */
    *(.text._Z16team_tick_upkeep* .text._ZL16team_tick_upkeep* .text._ZN12_GLOBAL__N_116team_tick_upkeep*)  /* src/match/proposals.cpp: team_tick_upkeep() */
    *(.text._Z23commentary_fill_silence* .text._ZL23commentary_fill_silence* .text._ZN12_GLOBAL__N_123commentary_fill_silence*)  /* src/display/commentary.cpp: commentary_fill_silence() */
    *(.text._Z11man_in_view* .text._ZL11man_in_view* .text._ZN12_GLOBAL__N_111man_in_view*)  /* src/display/men_display.cpp: man_in_view(PlayerSlot const*) */
    *(.text._Z16store_joint_pose* .text._ZL16store_joint_pose* .text._ZN12_GLOBAL__N_116store_joint_pose*)  /* src/display/model_instances.cpp: (anonymous namespace)::store_joint_pose(ModelInstance*, short, double const*, float const*) */
    *(.text._Z16draw_model_batch* .text._ZL16draw_model_batch* .text._ZN12_GLOBAL__N_116draw_model_batch*)  /* src/display/model_instances.cpp: draw_model_batch(ModelInstance*, int) */
    *(.text._Z22close_front_end_screen* .text._ZL22close_front_end_screen* .text._ZN12_GLOBAL__N_122close_front_end_screen*)  /* src/frontend/screen_runner.cpp: close_front_end_screen(menu_screen*) */
    *(.text._Z10load_model* .text._ZL10load_model* .text._ZN12_GLOBAL__N_110load_model*)  /* src/display/match_scene.cpp: load_model(ModelInstance*, char const*, char const*, ModelContainer*) */
    *(.text._Z10share_list* .text._ZL10share_list* .text._ZN12_GLOBAL__N_110share_list*)  /* src/display/model_instances.cpp: share_list(std::vector<float>) */
    *(.text._Z17host_sound_unlock* .text._ZL17host_sound_unlock* .text._ZN12_GLOBAL__N_117host_sound_unlock*)  /* src/host/audio.cpp: host_sound_unlock(HostSoundBuffer*, void*, unsigned int, void*, unsigned int) */
    *(.text._Z14load_into_slot* .text._ZL14load_into_slot* .text._ZN12_GLOBAL__N_114load_into_slot*)  /* src/display/commentary.cpp: (anonymous namespace)::load_into_slot(int, int, int) */
    *(.text._Z15load_side_names* .text._ZL15load_side_names* .text._ZN12_GLOBAL__N_115load_side_names*)  /* src/display/commentary.cpp: (anonymous namespace)::load_side_names(int, int) */
    *(.text._Z11crowd_react* .text._ZL11crowd_react* .text._ZN12_GLOBAL__N_111crowd_react*)  /* src/display/match_sound.cpp: crowd_react(CrowdReaction) */
    *(.text._Z10last_group* .text._ZL10last_group* .text._ZN12_GLOBAL__N_110last_group*)  /* src/display/display_hooks.cpp: (anonymous namespace)::last_group() */
    *(.text._Z24play_concatenated_sample* .text._ZL24play_concatenated_sample* .text._ZN12_GLOBAL__N_124play_concatenated_sample*)  /* src/display/commentary.cpp: play_concatenated_sample(int, unsigned int, int, unsigned int) */
    *(.text._Z11stop_sample* .text._ZL11stop_sample* .text._ZN12_GLOBAL__N_111stop_sample*)  /* src/platform/samples.cpp: stop_sample(int) */
    *(.text._Z24follow_at_marking_offset* .text._ZL24follow_at_marking_offset* .text._ZN12_GLOBAL__N_124follow_at_marking_offset*)  /* src/match/stoppages.cpp: follow_at_marking_offset(PlayerSlot*, PlayerSlot*, unsigned short) */
    *(.text._Z23job_walk_back_with_ball* .text._ZL23job_walk_back_with_ball* .text._ZN12_GLOBAL__N_123job_walk_back_with_ball*)  /* src/match/officials.cpp: (anonymous namespace)::job_walk_back_with_ball(PlayerSlot*) */
    *(.text._Z19start_both_overlays* .text._ZL19start_both_overlays* .text._ZN12_GLOBAL__N_119start_both_overlays*)  /* src/match/match_flow.cpp: (anonymous namespace)::start_both_overlays() */
    *(.text._Z13prompt_choice* .text._ZL13prompt_choice* .text._ZN12_GLOBAL__N_113prompt_choice* .text._ZN18state_entry_common13prompt_choice* .text._ZNK18state_entry_common13prompt_choice*)  /* src/match/owed_prompts.cpp: state_entry_common::prompt_choice(unsigned short) */
    *(.text._Z10ring_phase* .text._ZL10ring_phase* .text._ZN12_GLOBAL__N_110ring_phase*)  /* src/display/set_play_overlay.cpp: (anonymous namespace)::ring_phase(TeamRecord*, int) */
    *(.text._Z10guard_goal* .text._ZL10guard_goal* .text._ZN12_GLOBAL__N_110guard_goal*)  /* src/match/officials.cpp: (anonymous namespace)::guard_goal(int) */
    *(.text._Z16test_ball_action* .text._ZL16test_ball_action* .text._ZN12_GLOBAL__N_116test_ball_action*)  /* src/players/contact_tables.cpp: test_ball_action(PlayerSlot*, int, PlayerSlot*, int) */
    *(.text._Z19anim_event_take_off* .text._ZL19anim_event_take_off* .text._ZN12_GLOBAL__N_119anim_event_take_off*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_take_off(PlayerSlot*) */
    *(.text._Z13job_free_kick* .text._ZL13job_free_kick* .text._ZN12_GLOBAL__N_113job_free_kick*)  /* src/match/officials.cpp: (anonymous namespace)::job_free_kick(PlayerSlot*) */
    *(.text._Z23adjust_spot_toward_ball* .text._ZL23adjust_spot_toward_ball* .text._ZN12_GLOBAL__N_123adjust_spot_toward_ball*)  /* src/match/set_kicks.cpp: adjust_spot_toward_ball(PlayerSlot*, int*, int*) */
    *(.text._Z10start_kick* .text._ZL10start_kick* .text._ZN12_GLOBAL__N_110start_kick*)  /* src/players/kicks.cpp: start_kick(PlayerSlot*) */
    *(.text._Z15propose_smother* .text._ZL15propose_smother* .text._ZN12_GLOBAL__N_115propose_smother*)  /* src/match/man_behaviours.cpp: propose_smother(PlayerSlot*) */
    *(.text._Z20run_to_spot_avoiding* .text._ZL20run_to_spot_avoiding* .text._ZN12_GLOBAL__N_120run_to_spot_avoiding*)  /* src/match/proposals.cpp: run_to_spot_avoiding(PlayerSlot*, FormationSpots const*) */
    *(.text._Z15schedule_effect* .text._ZL15schedule_effect* .text._ZN12_GLOBAL__N_115schedule_effect*)  /* src/display/match_sound.cpp: schedule_effect(MatchEffectId, int, int, int) */
    *(.text._ZNSt23_Sp_counted_ptr_inplaceIKSt6vectorIjSaIjEESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv .text._ZNSt23_Sp_counted_ptr_inplaceIKSt6vectorIjSaIjEESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv.*)
    *(.text._Z21restore_full_viewport* .text._ZL21restore_full_viewport* .text._ZN12_GLOBAL__N_121restore_full_viewport*)  /* src/display/display_hooks.cpp: (anonymous namespace)::restore_full_viewport() */
    *(.text._Z14init_officials* .text._ZL14init_officials* .text._ZN12_GLOBAL__N_114init_officials*)  /* src/match/match_setup.cpp: init_officials() */
    *(.text._Z16close_hud_panels* .text._ZL16close_hud_panels* .text._ZN12_GLOBAL__N_116close_hud_panels*)  /* src/display/hud_graphics.cpp: close_hud_panels() */
    *(.text._Z18init_kickout_slots* .text._ZL18init_kickout_slots* .text._ZN12_GLOBAL__N_118init_kickout_slots*)  /* src/match/match_setup.cpp: init_kickout_slots() */
    *(.text._Z12vector_angle* .text._ZL12vector_angle* .text._ZN12_GLOBAL__N_112vector_angle*)  /* src/match/game_maths.cpp: vector_angle(int, int) */
    *(.text._Z18sample_image_fault* .text._ZL18sample_image_fault* .text._ZN12_GLOBAL__N_118sample_image_fault*)  /* src/platform/samples.cpp: sample_image_fault[abi:cxx11](unsigned char const*, unsigned int) */
    *(.text._Z14install_sample* .text._ZL14install_sample* .text._ZN12_GLOBAL__N_114install_sample*)  /* src/platform/samples.cpp: install_sample(unsigned char const*, unsigned int, int, unsigned int) */
    *(.text._Z25locomotion_anim_for_speed* .text._ZL25locomotion_anim_for_speed* .text._ZN12_GLOBAL__N_125locomotion_anim_for_speed*)  /* src/players/locomotion.cpp: locomotion_anim_for_speed(PlayerSlot*, int) */
    *(.text._Z17decode_slot_sound* .text._ZL17decode_slot_sound* .text._ZN12_GLOBAL__N_117decode_slot_sound*)  /* src/platform/samples.cpp: (anonymous namespace)::decode_slot_sound(SampleSlot const&, unsigned int, short*) */
    *(.text._Z16sync_man_display* .text._ZL16sync_man_display* .text._ZN12_GLOBAL__N_116sync_man_display*)  /* src/display/men_display.cpp: sync_man_display(PlayerSlot*) */
    *(.text._Z19draw_frame_overlays* .text._ZL19draw_frame_overlays* .text._ZN12_GLOBAL__N_119draw_frame_overlays*)  /* src/matchscreen/match_screen.cpp: draw_frame_overlays() */
    *(.text._Z16draw_score_clock* .text._ZL16draw_score_clock* .text._ZN12_GLOBAL__N_116draw_score_clock*)  /* src/display/hud.cpp: draw_score_clock() */
    *(.text._Z23set_formation_positions* .text._ZL23set_formation_positions* .text._ZN12_GLOBAL__N_123set_formation_positions*)  /* src/match/match_setup.cpp: set_formation_positions() */
    *(.text._ZN13ModelInstanceD1Ev .text._ZN13ModelInstanceD1Ev.*)
    *(.text._ZN13ModelInstanceD2Ev .text._ZN13ModelInstanceD2Ev.*)
    *(.text._ZNSt10_HashtableIP15HostSoundBufferS1_SaIS1_ENSt8__detail9_IdentityESt8equal_toIS1_ESt4hashIS1_ENS3_18_Mod_range_hashingENS3_20_Default_ranged_hashENS3_20_Prime_rehash_policyENS3_17_Hashtable_traitsILb0ELb1ELb1EEEE16_M_insert_uniqueIRKS1_SH_NS3_10_AllocNodeISaINS3_10_Hash_nodeIS1_Lb0EEEEEEEESt4pairINS3_14_Node_iteratorIS1_Lb1ELb0EEEbEOT_OT0_RKT1_ .text._ZNSt10_HashtableIP15HostSoundBufferS1_SaIS1_ENSt8__detail9_IdentityESt8equal_toIS1_ESt4hashIS1_ENS3_18_Mod_range_hashingENS3_20_Default_ranged_hashENS3_20_Prime_rehash_policyENS3_17_Hashtable_traitsILb0ELb1ELb1EEEE16_M_insert_uniqueIRKS1_SH_NS3_10_AllocNodeISaINS3_10_Hash_nodeIS1_Lb0EEEEEEEESt4pairINS3_14_Node_iteratorIS1_Lb1ELb0EEEbEOT_OT0_RKT1_.*)
    *(.text._Z16byte_angle_quick* .text._ZL16byte_angle_quick* .text._ZN12_GLOBAL__N_116byte_angle_quick*)  /* src/match/game_maths.cpp: byte_angle_quick(int, int) */
    *(.text._Z19check_ball_contacts* .text._ZL19check_ball_contacts* .text._ZN12_GLOBAL__N_119check_ball_contacts*)  /* src/match/ball_contacts.cpp: check_ball_contacts() */
    *(.text._Z12run_to_point* .text._ZL12run_to_point* .text._ZN12_GLOBAL__N_112run_to_point*)  /* src/players/movement.cpp: run_to_point(PlayerSlot*, int) */
    *(.text._Z8get_text* .text._ZL8get_text* .text._ZN12_GLOBAL__N_18get_text*)  /* src/platform/language.cpp: get_text(unsigned short) */
    *(.text._Z13present_frame* .text._ZL13present_frame* .text._ZN12_GLOBAL__N_113present_frame*)  /* src/display/display_hooks.cpp: (anonymous namespace)::present_frame() */
    *(.text._Z16set_official_job* .text._ZL16set_official_job* .text._ZN12_GLOBAL__N_116set_official_job*)  /* src/match/officials.cpp: set_official_job(PlayerSlot*, OfficialJob) */
    *(.text._Z24anim_event_captains_gaze* .text._ZL24anim_event_captains_gaze* .text._ZN12_GLOBAL__N_124anim_event_captains_gaze*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_captains_gaze(PlayerSlot*) */
    *(.text._Z17init_team_overlay* .text._ZL17init_team_overlay* .text._ZN12_GLOBAL__N_117init_team_overlay*)  /* src/display/set_play_overlay.cpp: init_team_overlay(TeamRecord*, OverlayKind, int) */
    *(.text._Z17job_start_of_play* .text._ZL17job_start_of_play* .text._ZN12_GLOBAL__N_117job_start_of_play*)  /* src/match/officials.cpp: (anonymous namespace)::job_start_of_play(PlayerSlot*) */
    *(.text._Z18loose_ball_contest* .text._ZL18loose_ball_contest* .text._ZN12_GLOBAL__N_118loose_ball_contest*)  /* src/match/man_behaviours.cpp: loose_ball_contest(PlayerSlot*) */
    *(.text._Z13bounce_rule_a* .text._ZL13bounce_rule_a* .text._ZN12_GLOBAL__N_113bounce_rule_a*)  /* src/match/ball.cpp: bounce_rule_a(BallState*, int) */
    *(.text._Z19find_man_near_point* .text._ZL19find_man_near_point* .text._ZN12_GLOBAL__N_119find_man_near_point*)  /* src/match/set_kicks.cpp: find_man_near_point(int, int, int) */
    *(.text._Z16find_fight_pairs* .text._ZL16find_fight_pairs* .text._ZN12_GLOBAL__N_116find_fight_pairs*)  /* src/players/team_ai.cpp: find_fight_pairs() */
    *(.text._Z26react_to_controlled_player* .text._ZL26react_to_controlled_player* .text._ZN12_GLOBAL__N_126react_to_controlled_player*)  /* src/players/team_ai.cpp: react_to_controlled_player(PlayerSlot*) */
    *(.text._Z20loose_ball_support_d* .text._ZL20loose_ball_support_d* .text._ZN12_GLOBAL__N_120loose_ball_support_d*)  /* src/match/man_behaviours.cpp: loose_ball_support_d(PlayerSlot*) */
    *(.text._Z13take_set_kick* .text._ZL13take_set_kick* .text._ZN12_GLOBAL__N_113take_set_kick*)  /* take_set_kick() */
    *(.text._Z22place_leads_to_targets* .text._ZL22place_leads_to_targets* .text._ZN12_GLOBAL__N_122place_leads_to_targets*)  /* src/match/set_kicks.cpp: place_leads_to_targets(PlayerSlot*) */
    *(.text._Z20contest_ball_landing* .text._ZL20contest_ball_landing* .text._ZN12_GLOBAL__N_120contest_ball_landing*)  /* src/match/kick_outs.cpp: contest_ball_landing() */
    *(.text._Z20loose_ball_support_a* .text._ZL20loose_ball_support_a* .text._ZN12_GLOBAL__N_120loose_ball_support_a*)  /* src/match/man_behaviours.cpp: loose_ball_support_a(PlayerSlot*) */
    *(.text._Z10field_zone* .text._ZL10field_zone* .text._ZN12_GLOBAL__N_110field_zone*)  /* src/display/commentary.cpp: field_zone(int, int, int) */
    *(.text._Z14assign_chasers* .text._ZL14assign_chasers* .text._ZN12_GLOBAL__N_114assign_chasers*)  /* src/match/set_play_director.cpp: assign_chasers(PlayerSlot*, PlayerSlot*) */
    *(.text._Z23man_ball_distance_check* .text._ZL23man_ball_distance_check* .text._ZN12_GLOBAL__N_123man_ball_distance_check*)  /* src/match/man_behaviours.cpp: man_ball_distance_check(PlayerSlot*) */
    *(.text._Z22place_men_for_throw_in* .text._ZL22place_men_for_throw_in* .text._ZN12_GLOBAL__N_122place_men_for_throw_in*)  /* src/match/stoppages.cpp: place_men_for_throw_in() */
    *(.text._Z9wipe_step* .text._ZL9wipe_step* .text._ZN12_GLOBAL__N_19wipe_step*)  /* src/gl3d/transitions.cpp: (anonymous namespace)::wipe_step(HwTransition*) */
    *(.text._ZNSt23_Sp_counted_ptr_inplaceIKSt6vectorIhSaIhEESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv .text._ZNSt23_Sp_counted_ptr_inplaceIKSt6vectorIhSaIhEESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv.*)
    *(.text._Z17free_small_models* .text._ZL17free_small_models* .text._ZN12_GLOBAL__N_117free_small_models*)  /* src/display/match_scene.cpp: free_small_models() */
    *(.text._Z12append_light* .text._ZL12append_light* .text._ZN12_GLOBAL__N_112append_light*)  /* src/display/scene_lighting.cpp: (anonymous namespace)::append_light(unsigned int, float, float, float) */
    *(.text._Z15host_sound_lock* .text._ZL15host_sound_lock* .text._ZN12_GLOBAL__N_115host_sound_lock*)  /* src/host/audio.cpp: host_sound_lock(HostSoundBuffer*, unsigned int, unsigned int, void**, unsigned int*, void**, unsigned int*) */
    *(.text._Z8sfx_path* .text._ZL8sfx_path* .text._ZN12_GLOBAL__N_18sfx_path*)  /* src/display/commentary.cpp: (anonymous namespace)::sfx_path(char const*, char const*) */
    *(.text._Z15host_sound_stop* .text._ZL15host_sound_stop* .text._ZN12_GLOBAL__N_115host_sound_stop*)  /* src/host/audio.cpp: host_sound_stop(HostSoundBuffer*) */
    *(.text._Z18play_man_animation* .text._ZL18play_man_animation* .text._ZN12_GLOBAL__N_118play_man_animation*)  /* src/players/anim_driver.cpp: play_man_animation(PlayerSlot*, unsigned int, int, double) */
    *(.text._ZZ19install_match_hooks* .text._ZZL19install_match_hooks* .text._ZZN12_GLOBAL__N_119install_match_hooks*)
    *(.text._Z21update_man_locomotion* .text._ZL21update_man_locomotion* .text._ZN12_GLOBAL__N_121update_man_locomotion*)  /* src/players/locomotion.cpp: update_man_locomotion(PlayerSlot*) */
    *(.text._Z17apply_root_motion* .text._ZL17apply_root_motion* .text._ZN12_GLOBAL__N_117apply_root_motion*)  /* src/players/anim_driver.cpp: apply_root_motion(PlayerSlot*, int) */
    *(.text._Z13pending_group* .text._ZL13pending_group* .text._ZN12_GLOBAL__N_113pending_group*)  /* src/display/display_hooks.cpp: (anonymous namespace)::pending_group() */
    *(.text._Z14read_gl_texels* .text._ZL14read_gl_texels* .text._ZN12_GLOBAL__N_114read_gl_texels* .text._ZN13opengl_device12OpenGlDevice14read_gl_texels* .text._ZNK13opengl_device12OpenGlDevice14read_gl_texels*)  /* src/host/opengl_textures.cpp: opengl_device::OpenGlDevice::read_gl_texels(opengl_device::GlTexture*, unsigned short*) */
    *(.text._Z15free_sprite_set* .text._ZL15free_sprite_set* .text._ZN12_GLOBAL__N_115free_sprite_set*)  /* src/gl3d/sprite_sets.cpp: free_sprite_set(int) */
    *(.text._Z21build_active_men_list* .text._ZL21build_active_men_list* .text._ZN12_GLOBAL__N_121build_active_men_list*)  /* src/match/match_setup.cpp: build_active_men_list() */
    *(.text._Z11game_random* .text._ZL11game_random* .text._ZN12_GLOBAL__N_111game_random*)  /* src/match/game_maths.cpp: game_random() */
    *(.text._Z15data_file_there* .text._ZL15data_file_there* .text._ZN12_GLOBAL__N_115data_file_there*)  /* src/platform/files.cpp: data_file_there(char const*, std::string const&) */
    *(.text._Z14free_bar_model* .text._ZL14free_bar_model* .text._ZN12_GLOBAL__N_114free_bar_model*)  /* src/display/bar_models.cpp: free_bar_model(BarModel*) */
    *(.text._Z13clear_batches* .text._ZL13clear_batches* .text._ZN12_GLOBAL__N_113clear_batches*)  /* src/display/model_instances.cpp: (anonymous namespace)::clear_batches(ModelInstance*) */
    *(.text._Z17build_flexi_lists* .text._ZL17build_flexi_lists* .text._ZN12_GLOBAL__N_117build_flexi_lists*)  /* src/display/model_instances.cpp: build_flexi_lists(ModelInstance*) */
    *(.text._Z20build_model_instance* .text._ZL20build_model_instance* .text._ZN12_GLOBAL__N_120build_model_instance*)  /* src/display/men_display.cpp: build_model_instance(PlayerSlot*, int, int, char const*, char const* const*, int) */
    *(.text._Z22men_in_place_for_state* .text._ZL22men_in_place_for_state* .text._ZN12_GLOBAL__N_122men_in_place_for_state*)  /* src/match/men_in_place.cpp: men_in_place_for_state(int) */
    *(.text._Z21update_message_banner* .text._ZL21update_message_banner* .text._ZN12_GLOBAL__N_121update_message_banner*)  /* src/display/hud.cpp: update_message_banner() */
    *(.text._Z12panel_sprite* .text._ZL12panel_sprite* .text._ZN12_GLOBAL__N_112panel_sprite*)  /* src/display/display_hooks.cpp: (anonymous namespace)::panel_sprite(int, int, int, int, int, int, int) */
    *(.text._Z14note_man_moved* .text._ZL14note_man_moved* .text._ZN12_GLOBAL__N_114note_man_moved*)  /* src/players/man_queries.cpp: note_man_moved(PlayerSlot const*) */
    *(.text._Z16avoid_man_in_way* .text._ZL16avoid_man_in_way* .text._ZN12_GLOBAL__N_116avoid_man_in_way*)  /* src/players/movement.cpp: avoid_man_in_way(PlayerSlot*) */
    *(.text._Z26anim_event_speed_from_root* .text._ZL26anim_event_speed_from_root* .text._ZN12_GLOBAL__N_126anim_event_speed_from_root*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_speed_from_root(PlayerSlot*) */
    *(.text._Z30anim_event_turn_then_follow_on* .text._ZL30anim_event_turn_then_follow_on* .text._ZN12_GLOBAL__N_130anim_event_turn_then_follow_on*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_turn_then_follow_on(PlayerSlot*) */
    *(.text._ZNSt23_Sp_counted_ptr_inplaceIN12_GLOBAL__N_19SoundDataESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_destroyEv .text._ZNSt23_Sp_counted_ptr_inplaceIN12_GLOBAL__N_19SoundDataESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_destroyEv.*)
    *(.text._Z16run_interchanges* .text._ZL16run_interchanges* .text._ZN12_GLOBAL__N_116run_interchanges*)  /* src/match/interchange.cpp: run_interchanges() */
    *(.text._Z14plan_candidate* .text._ZL14plan_candidate* .text._ZN12_GLOBAL__N_114plan_candidate*)  /* src/players/contact_planners.cpp: (anonymous namespace)::plan_candidate(PlayerSlot*, ContactRow const&, (anonymous namespace)::PlannerBounds const&, (anonymous namespace)::RowOut&, bool) */
    *(.text._Z18start_contact_slot* .text._ZL18start_contact_slot* .text._ZN12_GLOBAL__N_118start_contact_slot*)  /* src/match/man_behaviours.cpp: start_contact_slot(PlayerSlot*, ContactCandidate const&) */
    *(.text._Z4ring* .text._ZL4ring* .text._ZN12_GLOBAL__N_14ring*)  /* src/display/display_hooks.cpp: (anonymous namespace)::ring(TeamRecord*, int, int, int) */
    *(.text._Z24clear_pending_commentary* .text._ZL24clear_pending_commentary* .text._ZN12_GLOBAL__N_124clear_pending_commentary*)  /* clear_pending_commentary() */
    *(.text._Z25run_to_free_boundary_spot* .text._ZL25run_to_free_boundary_spot* .text._ZN12_GLOBAL__N_125run_to_free_boundary_spot*)  /* src/players/man_queries.cpp: run_to_free_boundary_spot(PlayerSlot*) */
    *(.text._Z22anim_event_start_clock* .text._ZL22anim_event_start_clock* .text._ZN12_GLOBAL__N_122anim_event_start_clock*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_start_clock(PlayerSlot*) */
    *(.text._Z16find_nearest_man* .text._ZL16find_nearest_man* .text._ZN12_GLOBAL__N_116find_nearest_man*)  /* src/players/occupancy.cpp: find_nearest_man(PlayerSlot const*) */
    *(.text._Z13bounce_rule_b* .text._ZL13bounce_rule_b* .text._ZN12_GLOBAL__N_113bounce_rule_b*)  /* src/match/ball.cpp: bounce_rule_b(BallState*, int) */
    *(.text._Z15spread_wide_man* .text._ZL15spread_wide_man* .text._ZN12_GLOBAL__N_115spread_wide_man*)  /* src/match/set_kicks.cpp: spread_wide_man(PlayerSlot*) */
    *(.text._Z17make_view_current* .text._ZL17make_view_current* .text._ZN12_GLOBAL__N_117make_view_current*)  /* src/display/display_hooks.cpp: (anonymous namespace)::make_view_current(CameraView) */
    *(.text._Z30run_to_adjusted_formation_spot* .text._ZL30run_to_adjusted_formation_spot* .text._ZN12_GLOBAL__N_130run_to_adjusted_formation_spot*)  /* src/match/set_kicks.cpp: run_to_adjusted_formation_spot(PlayerSlot*) */
    *(.text._Z17propose_chase_man* .text._ZL17propose_chase_man* .text._ZN12_GLOBAL__N_117propose_chase_man*)  /* src/match/proposals.cpp: propose_chase_man(PlayerSlot*, PlayerSlot*) */
    *(.text._Z12play_on_test* .text._ZL12play_on_test* .text._ZN12_GLOBAL__N_112play_on_test*)  /* src/match/match_watches.cpp: play_on_test() */
    *(.text._Z15mute_commentary* .text._ZL15mute_commentary* .text._ZN12_GLOBAL__N_115mute_commentary*)  /* mute_commentary() */
    *(.text._Z23release_match_resources* .text._ZL23release_match_resources* .text._ZN12_GLOBAL__N_123release_match_resources*)  /* src/display/display_hooks.cpp: (anonymous namespace)::release_match_resources() */
    *(.text._ZNSt16_Sp_counted_baseILN9__gnu_cxx12_Lock_policyE2EE24_M_release_last_use_coldEv .text._ZNSt16_Sp_counted_baseILN9__gnu_cxx12_Lock_policyE2EE24_M_release_last_use_coldEv.*)
    *(.text._Z4trim* .text._ZL4trim* .text._ZN12_GLOBAL__N_14trim*)  /* src/host/events.cpp: (anonymous namespace)::trim(std::string const&) */
    *(.text._ZSt24__merge_sort_with_bufferIN9__gnu_cxx17__normal_iteratorIPN12_GLOBAL__N_113ScriptedEventESt6vectorIS3_SaIS3_EEEES4_NS0_5__ops15_Iter_comp_iterIZ22host_load_event_scriptRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSG_EUlRKS3_SL_E0_EEEvT_SO_T0_T1_ .text._ZSt24__merge_sort_with_bufferIN9__gnu_cxx17__normal_iteratorIPN12_GLOBAL__N_113ScriptedEventESt6vectorIS3_SaIS3_EEEES4_NS0_5__ops15_Iter_comp_iterIZ22host_load_event_scriptRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSG_EUlRKS3_SL_E0_EEEvT_SO_T0_T1_.*)
    *(.text._ZSt16__insertion_sortIN9__gnu_cxx17__normal_iteratorIPN12_GLOBAL__N_113ScriptedEventESt6vectorIS3_SaIS3_EEEENS0_5__ops15_Iter_comp_iterIZ22host_load_event_scriptRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSG_EUlRKS3_SL_E0_EEEvT_SO_T0_ .text._ZSt16__insertion_sortIN9__gnu_cxx17__normal_iteratorIPN12_GLOBAL__N_113ScriptedEventESt6vectorIS3_SaIS3_EEEENS0_5__ops15_Iter_comp_iterIZ22host_load_event_scriptRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSG_EUlRKS3_SL_E0_EEEvT_SO_T0_.*)
    *(.text._Z14free_3d_object* .text._ZL14free_3d_object* .text._ZN12_GLOBAL__N_114free_3d_object*)  /* src/gl3d/menu_objects.cpp: free_3d_object(int, int) */
    *(.text._Z16set_camera_point* .text._ZL16set_camera_point* .text._ZN12_GLOBAL__N_116set_camera_point*)  /* src/display/camera.cpp: set_camera_point(CameraPreset*, int, int, int) */
    *(.text._Z19line_up_for_quarter* .text._ZL19line_up_for_quarter* .text._ZN12_GLOBAL__N_119line_up_for_quarter*)  /* src/match/set_play_director.cpp: line_up_for_quarter() */
    *(.text._Z8pose_man* .text._ZL8pose_man* .text._ZN12_GLOBAL__N_18pose_man*)  /* src/display/men_display.cpp: (anonymous namespace)::pose_man(PlayerSlot*, int) */
    *(.text._ZZ5table* .text._ZZL5table* .text._ZZN12_GLOBAL__N_15table*)
    *(.text._Z17load_both_lineups* .text._ZL17load_both_lineups* .text._ZN12_GLOBAL__N_117load_both_lineups*)  /* src/match/match_setup.cpp: load_both_lineups() */
    *(.text._Z24service_deferred_remarks* .text._ZL24service_deferred_remarks* .text._ZN12_GLOBAL__N_124service_deferred_remarks*)  /* src/display/commentary.cpp: service_deferred_remarks() */
    *(.text._Z20wave_start_data_read* .text._ZL20wave_start_data_read* .text._ZN12_GLOBAL__N_120wave_start_data_read*)  /* src/platform/wave_file.cpp: wave_start_data_read(WaveFile*) */
    *(.text._ZNKSt10_HashtableIP15HostSoundBufferS1_SaIS1_ENSt8__detail9_IdentityESt8equal_toIS1_ESt4hashIS1_ENS3_18_Mod_range_hashingENS3_20_Default_ranged_hashENS3_20_Prime_rehash_policyENS3_17_Hashtable_traitsILb0ELb1ELb1EEEE4findERKS1_ .text._ZNKSt10_HashtableIP15HostSoundBufferS1_SaIS1_ENSt8__detail9_IdentityESt8equal_toIS1_ESt4hashIS1_ENS3_18_Mod_range_hashingENS3_20_Default_ranged_hashENS3_20_Prime_rehash_policyENS3_17_Hashtable_traitsILb0ELb1ELb1EEEE4findERKS1_.*)
    *(.text._Z12decode_adpcm* .text._ZL12decode_adpcm* .text._ZN12_GLOBAL__N_112decode_adpcm*)  /* src/platform/adpcm.cpp: decode_adpcm(unsigned char const*, short*, unsigned int) */
    *(.text._Z21update_locomotion_all* .text._ZL21update_locomotion_all* .text._ZN12_GLOBAL__N_121update_locomotion_all*)  /* src/players/locomotion.cpp: update_locomotion_all() */
    *(.text._Z16step_banner_hold* .text._ZL16step_banner_hold* .text._ZN12_GLOBAL__N_116step_banner_hold*)  /* src/display/hud.cpp: step_banner_hold() */
    *(.text._Z22set_pending_commentary* .text._ZL22set_pending_commentary* .text._ZN12_GLOBAL__N_122set_pending_commentary*)  /* set_pending_commentary(CommentaryGroup, int, int, int, int, int) */
    *(.text._Z20approx_vector_length* .text._ZL20approx_vector_length* .text._ZN12_GLOBAL__N_120approx_vector_length*)  /* src/match/game_maths.cpp: approx_vector_length(int, int) */
    *(.text._Z15anim_event_none* .text._ZL15anim_event_none* .text._ZN12_GLOBAL__N_115anim_event_none*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_none(PlayerSlot*) */
    *(.text._Z22anim_event_coin_landed* .text._ZL22anim_event_coin_landed* .text._ZN12_GLOBAL__N_122anim_event_coin_landed*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_coin_landed(PlayerSlot*) */
    *(.text._Z16pop_texture_slot* .text._ZL16pop_texture_slot* .text._ZN12_GLOBAL__N_116pop_texture_slot*)  /* src/display/match_scene.cpp: pop_texture_slot() */
    *(.text._Z11banner_text* .text._ZL11banner_text* .text._ZN12_GLOBAL__N_111banner_text*)  /* src/display/display_hooks.cpp: (anonymous namespace)::banner_text(char const*, int) */
    *(.text._Z8in_place* .text._ZL8in_place* .text._ZN12_GLOBAL__N_18in_place*)  /* src/players/movement.cpp: in_place(PlayerSlot const*) */
    *(.text._Z15act_go_for_ball* .text._ZL15act_go_for_ball* .text._ZN12_GLOBAL__N_115act_go_for_ball*)  /* src/players/actions.cpp: act_go_for_ball(PlayerSlot*) */
    *(.text._Z10path_index* .text._ZL10path_index* .text._ZN12_GLOBAL__N_110path_index*)  /* src/players/contact_tables.cpp: int (anonymous namespace)::path_index<&(anonymous namespace)::search_path>(int, (anonymous namespace)::PathAnswer (&) [64]) */
    *(.text._Z23anim_event_pick_up_ball* .text._ZL23anim_event_pick_up_ball* .text._ZN12_GLOBAL__N_123anim_event_pick_up_ball*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_pick_up_ball(PlayerSlot*) */
    *(.text._Z16is_standing_anim* .text._ZL16is_standing_anim* .text._ZN12_GLOBAL__N_116is_standing_anim*)  /* src/players/man_queries.cpp: is_standing_anim(PlayerSlot const*) */
    *(.text._Z20arrange_overlay_ring* .text._ZL20arrange_overlay_ring* .text._ZN12_GLOBAL__N_120arrange_overlay_ring*)  /* src/display/set_play_overlay.cpp: arrange_overlay_ring(TeamRecord*, int, int, int) */
    *(.text._Z23anim_event_release_ball* .text._ZL23anim_event_release_ball* .text._ZN12_GLOBAL__N_123anim_event_release_ball*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_release_ball(PlayerSlot*) */
    *(.text._Z24flag_players_ball_coming* .text._ZL24flag_players_ball_coming* .text._ZN12_GLOBAL__N_124flag_players_ball_coming*)  /* src/players/phase_cut.cpp: flag_players_ball_coming() */
    *(.text._Z22set_ball_landing_point* .text._ZL22set_ball_landing_point* .text._ZN12_GLOBAL__N_122set_ball_landing_point*)  /* src/match/ball.cpp: set_ball_landing_point(BallState*) */
    *(.text._Z22follow_direct_opponent* .text._ZL22follow_direct_opponent* .text._ZN12_GLOBAL__N_122follow_direct_opponent*)  /* src/match/set_kicks.cpp: follow_direct_opponent(PlayerSlot*, int) */
    *(.text._Z19out_of_bounds_watch* .text._ZL19out_of_bounds_watch* .text._ZN12_GLOBAL__N_119out_of_bounds_watch*)  /* src/match/match_watches.cpp: out_of_bounds_watch() */
    *(.text._Z8throw_in* .text._ZL8throw_in* .text._ZN12_GLOBAL__N_18throw_in*)  /* src/match/match_watches.cpp: (anonymous namespace)::throw_in(bool) */
    *(.text._Z17out_of_bounds_job* .text._ZL17out_of_bounds_job* .text._ZN12_GLOBAL__N_117out_of_bounds_job*)  /* src/match/officials.cpp: void (anonymous namespace)::out_of_bounds_job<&(anonymous namespace)::LABEL_OUT_OF_BOUNDS>(PlayerSlot*) */
    *(.text._ZNSt23_Sp_counted_ptr_inplaceIKSt6vectorIfSaIfEESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv .text._ZNSt23_Sp_counted_ptr_inplaceIKSt6vectorIfSaIfEESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv.*)
    *(.text._Z20run_front_end_screen* .text._ZL20run_front_end_screen* .text._ZN12_GLOBAL__N_120run_front_end_screen*)  /* src/frontend/screen_runner.cpp: run_front_end_screen(menu_screen*) */
    *(.text._Z16load_team_lineup* .text._ZL16load_team_lineup* .text._ZN12_GLOBAL__N_116load_team_lineup*)  /* src/match/match_setup.cpp: load_team_lineup(TeamRecord*, TeamSelection const*) */
    *(.text._Z24host_sound_create_buffer* .text._ZL24host_sound_create_buffer* .text._ZN12_GLOBAL__N_124host_sound_create_buffer*)  /* src/host/audio.cpp: host_sound_create_buffer(HostSoundFormat const&, unsigned int) */
    *(.text._Z18count_held_buttons* .text._ZL18count_held_buttons* .text._ZN12_GLOBAL__N_118count_held_buttons*)  /* src/platform/controllers.cpp: count_held_buttons() */
    *(.text._Z16queue_hud_sprite* .text._ZL16queue_hud_sprite* .text._ZN12_GLOBAL__N_116queue_hud_sprite*)  /* src/display/hud_draw.cpp: queue_hud_sprite(int, int, int, int, int, int, int, int) */
    *(.text._Z16compose_skeleton* .text._ZL16compose_skeleton* .text._ZN12_GLOBAL__N_116compose_skeleton*)  /* src/display/model_instances.cpp: compose_skeleton(ModelInstance*, PoseSource const&, PoseSource const&, int, int, PosedJoint const&) */
    *(.text._Z11free_record* .text._ZL11free_record* .text._ZN12_GLOBAL__N_111free_record*)  /* src/gl3d/texture_manager.cpp: (anonymous namespace)::free_record(named_texture*) */
    *(.text._Z10play_match* .text._ZL10play_match* .text._ZN12_GLOBAL__N_110play_match*)  /* src/matchscreen/match_screen.cpp: play_match(int) */
    *(.text._Z18build_sincos_table* .text._ZL18build_sincos_table* .text._ZN12_GLOBAL__N_118build_sincos_table*)  /* src/gl3d/angle_maths.cpp: build_sincos_table() */
    *(.text._Z18init_camera_system* .text._ZL18init_camera_system* .text._ZN12_GLOBAL__N_118init_camera_system*)  /* src/display/camera_presets.cpp: init_camera_system() */
    *(.text._Z15add_mesh_extras* .text._ZL15add_mesh_extras* .text._ZN12_GLOBAL__N_115add_mesh_extras*)  /* src/display/model_instances.cpp: (anonymous namespace)::add_mesh_extras(RenderBatch&, TcaMesh const&, unsigned int, std::vector<unsigned int>&, int&) */
    *(.text._Z11push_colour* .text._ZL11push_colour* .text._ZN12_GLOBAL__N_111push_colour*)  /* src/display/model_instances.cpp: (anonymous namespace)::push_colour(std::vector<unsigned char>&, TcaVec3 const*) */
    *(.text._Z21load_model_with_lists* .text._ZL21load_model_with_lists* .text._ZN12_GLOBAL__N_121load_model_with_lists*)  /* src/display/bar_models.cpp: load_model_with_lists(BarModel*, char const*, int) */
    *(.text._Z12choose_stand* .text._ZL12choose_stand* .text._ZN12_GLOBAL__N_112choose_stand*)  /* src/players/anim_driver.cpp: (anonymous namespace)::choose_stand(PlayerSlot*, unsigned int&) */
    *(.text._Z17update_match_flow* .text._ZL17update_match_flow* .text._ZN12_GLOBAL__N_117update_match_flow*)  /* src/match/match_flow.cpp: update_match_flow() */
    *(.text._Z13vector_length* .text._ZL13vector_length* .text._ZN12_GLOBAL__N_113vector_length*)  /* src/match/game_maths.cpp: vector_length(int, int) */
    *(.text._Z21set_heading_to_target* .text._ZL21set_heading_to_target* .text._ZN12_GLOBAL__N_121set_heading_to_target*)  /* src/players/movement.cpp: set_heading_to_target(PlayerSlot*) */
    *(.text._Z18host_sound_release* .text._ZL18host_sound_release* .text._ZN12_GLOBAL__N_118host_sound_release*)  /* src/host/audio.cpp: host_sound_release(HostSoundBuffer*) */
    *(.text._Z24flush_pending_commentary* .text._ZL24flush_pending_commentary* .text._ZN12_GLOBAL__N_124flush_pending_commentary*)  /* src/display/commentary.cpp: flush_pending_commentary() */
    *(.text._Z26get_animation_displacement* .text._ZL26get_animation_displacement* .text._ZN12_GLOBAL__N_126get_animation_displacement*)  /* src/players/contact_tables.cpp: get_animation_displacement(int*, unsigned int, int, int, unsigned char) */
    *(.text._Z11remark_zone* .text._ZL11remark_zone* .text._ZN12_GLOBAL__N_111remark_zone*)  /* src/display/commentary.cpp: (anonymous namespace)::remark_zone(int*) */
    *(.text._Z15award_free_kick* .text._ZL15award_free_kick* .text._ZN12_GLOBAL__N_115award_free_kick*)  /* src/match/awards.cpp: award_free_kick(PlayerSlot*, FreeKickKind) */
    *(.text._Z18give_set_kick_lead* .text._ZL18give_set_kick_lead* .text._ZN12_GLOBAL__N_118give_set_kick_lead*)  /* src/match/set_kicks.cpp: (anonymous namespace)::give_set_kick_lead(PlayerSlot*, ManAction, int, int, unsigned short, int) */
    *(.text._Z23anim_event_descent_rate* .text._ZL23anim_event_descent_rate* .text._ZN12_GLOBAL__N_123anim_event_descent_rate*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_descent_rate(PlayerSlot*) */
    *(.text._Z14clamp_to_field* .text._ZL14clamp_to_field* .text._ZN12_GLOBAL__N_114clamp_to_field*)  /* src/match/ground.cpp: clamp_to_field(short*, short*) */
    *(.text._Z16post_man_message* .text._ZL16post_man_message* .text._ZN12_GLOBAL__N_116post_man_message*)  /* src/match/proposals.cpp: post_man_message(PlayerSlot*, ManAction, PlayerSlot*, unsigned short, short, short, unsigned short) */
    *(.text._Z11give_signal* .text._ZL11give_signal* .text._ZN12_GLOBAL__N_111give_signal*)  /* src/match/officials.cpp: (anonymous namespace)::give_signal(PlayerSlot*, char const*, int) */
    *(.text._Z19set_kick_time_limit* .text._ZL19set_kick_time_limit* .text._ZN12_GLOBAL__N_119set_kick_time_limit*)  /* src/match/match_watches.cpp: set_kick_time_limit() */
    *(.text._Z21carrier_look_for_lead* .text._ZL21carrier_look_for_lead* .text._ZN12_GLOBAL__N_121carrier_look_for_lead*)  /* src/match/man_behaviours.cpp: carrier_look_for_lead(PlayerSlot*, PlayerSlot*, int) */
    *(.text._Z14kick_if_holder* .text._ZL14kick_if_holder* .text._ZN12_GLOBAL__N_114kick_if_holder*)  /* src/players/actions.cpp: (anonymous namespace)::kick_if_holder(PlayerSlot*, ManAction) */
    *(.text._Z22anim_event_chest_catch* .text._ZL22anim_event_chest_catch* .text._ZN12_GLOBAL__N_122anim_event_chest_catch*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_chest_catch(PlayerSlot*) */
    *(.text._Z16step_screen_wipe* .text._ZL16step_screen_wipe* .text._ZN12_GLOBAL__N_116step_screen_wipe*)  /* src/display/display_hooks.cpp: (anonymous namespace)::step_screen_wipe() */
    *(.text._Z23hw_transition_rectangle* .text._ZL23hw_transition_rectangle* .text._ZN12_GLOBAL__N_123hw_transition_rectangle*)  /* src/gl3d/transitions.cpp: hw_transition_rectangle(int, float, int const*, int*) */
    *(.text._Z16demo_splash_open* .text._ZL16demo_splash_open* .text._ZN12_GLOBAL__N_116demo_splash_open*)  /* src/frontend/match_handover.cpp: demo_splash_open(menu_screen*) */
    *(.text._Z22host_load_event_script* .text._ZL22host_load_event_script* .text._ZN12_GLOBAL__N_122host_load_event_script*)  /* src/host/events.cpp: host_load_event_script(std::string const&, std::string*) */
    *(.text._Z17parse_script_line* .text._ZL17parse_script_line* .text._ZN12_GLOBAL__N_117parse_script_line*)  /* src/host/events.cpp: (anonymous namespace)::parse_script_line(std::string, std::vector<(anonymous namespace)::ScriptedEvent>*, std::string*) */
    *(.text._Z8link_man* .text._ZL8link_man* .text._ZN12_GLOBAL__N_18link_man*)  /* src/match/match_setup.cpp: (anonymous namespace)::link_man(PlayerSlot*, unsigned char) */
    *(.text._Z23release_contest_members* .text._ZL23release_contest_members* .text._ZN12_GLOBAL__N_123release_contest_members*)  /* src/players/contest_groups.cpp: release_contest_members() */
    *(.text._Z17reopen_kick_panel* .text._ZL17reopen_kick_panel* .text._ZN12_GLOBAL__N_117reopen_kick_panel*)  /* src/display/hud_graphics.cpp: reopen_kick_panel() */
    *(.text._Z12reset_replay* .text._ZL12reset_replay* .text._ZN12_GLOBAL__N_112reset_replay*)  /* reset_replay() */
    *(.text._Z19bind_model_textures* .text._ZL19bind_model_textures* .text._ZN12_GLOBAL__N_119bind_model_textures*)  /* src/display/model_instances.cpp: bind_model_textures(ModelInstance*, char const*, int) */
    *(.text._Z11play_sample* .text._ZL11play_sample* .text._ZN12_GLOBAL__N_111play_sample*)  /* src/platform/samples.cpp: play_sample(int, int, unsigned int, unsigned int, unsigned int, int) */
    *(.text._Z18load_team_textures* .text._ZL18load_team_textures* .text._ZN12_GLOBAL__N_118load_team_textures*)  /* src/match/man_models.cpp: load_team_textures() */
    *(.text._Z9figure_of* .text._ZL9figure_of* .text._ZN12_GLOBAL__N_19figure_of*)  /* src/display/men_display.cpp: (anonymous namespace)::figure_of(PlayerSlot const*, bool) */
    *(.text._Z19track_camera_target* .text._ZL19track_camera_target* .text._ZN12_GLOBAL__N_119track_camera_target*)  /* src/display/camera_presets.cpp: track_camera_target(AutoCameraRequest const*) */
    *(.text._Z11remove_icon* .text._ZL11remove_icon* .text._ZN12_GLOBAL__N_111remove_icon*)  /* src/frontend/menu_icons.cpp: remove_icon(menu_icon*) */
    *(.text._Z16start_match_page* .text._ZL16start_match_page* .text._ZN12_GLOBAL__N_116start_match_page*)  /* src/frontend/match_handover.cpp: start_match_page() */
    *(.text._Z16load_match_scene* .text._ZL16load_match_scene* .text._ZN12_GLOBAL__N_116load_match_scene*)  /* src/display/match_scene.cpp: load_match_scene() */
    *(.text._Z14wave_open_file* .text._ZL14wave_open_file* .text._ZN12_GLOBAL__N_114wave_open_file*)  /* src/platform/wave_file.cpp: wave_open_file(char const*, WaveFile*) */
    *(.text._Z18phrase_file_usable* .text._ZL18phrase_file_usable* .text._ZN12_GLOBAL__N_118phrase_file_usable*)  /* src/display/commentary.cpp: (anonymous namespace)::phrase_file_usable(std::string const&) */
    *(.text._Z18make_concat_buffer* .text._ZL18make_concat_buffer* .text._ZN12_GLOBAL__N_118make_concat_buffer*)  /* src/display/commentary.cpp: (anonymous namespace)::make_concat_buffer(unsigned int, char const*, char const*) */
    *(.text._Z11joint_order* .text._ZL11joint_order* .text._ZN12_GLOBAL__N_111joint_order*)  /* src/display/model_instances.cpp: (anonymous namespace)::joint_order(int, int, std::vector<int>&) */
    *(.text._Z14men_think_prep* .text._ZL14men_think_prep* .text._ZN12_GLOBAL__N_114men_think_prep*)  /* src/match/proposals.cpp: men_think_prep() */
    *(.text._Z26update_collision_avoidance* .text._ZL26update_collision_avoidance* .text._ZN12_GLOBAL__N_126update_collision_avoidance*)  /* src/match/ground.cpp: update_collision_avoidance() */
    *(.text._Z19update_match_camera* .text._ZL19update_match_camera* .text._ZN12_GLOBAL__N_119update_match_camera*)  /* src/display/camera_presets.cpp: update_match_camera() */
    *(.text._Z19prepare_men_display* .text._ZL19prepare_men_display* .text._ZN12_GLOBAL__N_119prepare_men_display*)  /* src/display/men_display.cpp: prepare_men_display() */
    *(.text._Z14power_bar_open* .text._ZL14power_bar_open* .text._ZN12_GLOBAL__N_114power_bar_open*)  /* src/display/display_hooks.cpp: (anonymous namespace)::power_bar_open() */
    *(.text._Z13draw_hud_text* .text._ZL13draw_hud_text* .text._ZN12_GLOBAL__N_113draw_hud_text*)  /* src/display/hud_draw.cpp: draw_hud_text(char const*, int, int, int, int) */
    *(.text._Z16draw_match_scene* .text._ZL16draw_match_scene* .text._ZN12_GLOBAL__N_116draw_match_scene*)  /* src/display/display_hooks.cpp: (anonymous namespace)::draw_match_scene() */
    *(.text._Z11take_detour* .text._ZL11take_detour* .text._ZN12_GLOBAL__N_111take_detour*)  /* src/match/ground.cpp: (anonymous namespace)::take_detour(PlayerSlot*) */
    *(.text._Z21anim_event_toss_reset* .text._ZL21anim_event_toss_reset* .text._ZN12_GLOBAL__N_121anim_event_toss_reset*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_toss_reset(PlayerSlot*) */
    *(.text._Z19captains_after_toss* .text._ZL19captains_after_toss* .text._ZN12_GLOBAL__N_119captains_after_toss*)  /* src/match/set_play_director.cpp: captains_after_toss() */
    *(.text._Z18score_margin_check* .text._ZL18score_margin_check* .text._ZN12_GLOBAL__N_118score_margin_check*)  /* src/match/rule_queries.cpp: score_margin_check(int) */
    *(.text._Z19open_message_banner* .text._ZL19open_message_banner* .text._ZN12_GLOBAL__N_119open_message_banner*)  /* src/display/hud.cpp: open_message_banner(int) */
    *(.text._Z12show_message* .text._ZL12show_message* .text._ZN12_GLOBAL__N_112show_message*)  /* src/display/hud.cpp: show_message(char const*) */
    *(.text._Z12drop_waiting* .text._ZL12drop_waiting* .text._ZN12_GLOBAL__N_112drop_waiting*)  /* src/display/display_hooks.cpp: (anonymous namespace)::drop_waiting() */
    *(.text._Z23choose_automatic_camera* .text._ZL23choose_automatic_camera* .text._ZN12_GLOBAL__N_123choose_automatic_camera*)  /* src/display/camera_presets.cpp: choose_automatic_camera(PlayerSlot*, int) */
    *(.text._Z4none* .text._ZL4none* .text._ZN12_GLOBAL__N_14none*)  /* src/match/set_play_director.cpp: (anonymous namespace)::none() */
    *(.text._Z11contact_man* .text._ZL11contact_man* .text._ZN12_GLOBAL__N_111contact_man*)  /* src/match/ball_contacts.cpp: (anonymous namespace)::contact_man(PlayerSlot*, bool) */
    *(.text._Z17show_banner_texts* .text._ZL17show_banner_texts* .text._ZN12_GLOBAL__N_117show_banner_texts*)  /* src/match/scoring.cpp: show_banner_texts(int, unsigned short const*, char const*) */
    *(.text._Z26scan_pattern_around_holder* .text._ZL26scan_pattern_around_holder* .text._ZN12_GLOBAL__N_126scan_pattern_around_holder*)  /* src/players/occupancy.cpp: scan_pattern_around_holder(signed char const*) */
    *(.text._Z11award_pause* .text._ZL11award_pause* .text._ZN12_GLOBAL__N_111award_pause*)  /* src/match/set_kicks.cpp: (anonymous namespace)::award_pause(bool) */
    *(.text._Z16nearest_for_lead* .text._ZL16nearest_for_lead* .text._ZN12_GLOBAL__N_116nearest_for_lead*)  /* src/match/set_kicks.cpp: (anonymous namespace)::nearest_for_lead(PlayerSlot const*, int, int, PlayerSlot* const*, int, bool) */
    *(.text._Z22choose_set_kick_target* .text._ZL22choose_set_kick_target* .text._ZN12_GLOBAL__N_122choose_set_kick_target*)  /* src/match/set_kicks.cpp: choose_set_kick_target(PlayerSlot*) */
    *(.text._Z9rate_kick* .text._ZL9rate_kick* .text._ZN12_GLOBAL__N_19rate_kick*)  /* src/match/man_behaviours.cpp: (anonymous namespace)::rate_kick(PlayerSlot*, PlayerSlot*, int*, int, int, bool) */
    *(.text._Z14take_or_follow* .text._ZL14take_or_follow* .text._ZN12_GLOBAL__N_114take_or_follow*)  /* src/match/set_kicks.cpp: (anonymous namespace)::take_or_follow(bool) */
    *(.text._Z20loose_ball_support_b* .text._ZL20loose_ball_support_b* .text._ZN12_GLOBAL__N_120loose_ball_support_b*)  /* src/match/man_behaviours.cpp: loose_ball_support_b(PlayerSlot*) */
    *(.text._Z11watch_score* .text._ZL11watch_score* .text._ZN12_GLOBAL__N_111watch_score*)  /* src/match/scoring.cpp: watch_score() */
    *(.text._Z22propose_tackle_carrier* .text._ZL22propose_tackle_carrier* .text._ZN12_GLOBAL__N_122propose_tackle_carrier*)  /* src/match/proposals.cpp: propose_tackle_carrier(PlayerSlot*) */
    *(.text._Z17fill_stoppage_men* .text._ZL17fill_stoppage_men* .text._ZN12_GLOBAL__N_117fill_stoppage_men*)  /* src/match/stoppages.cpp: fill_stoppage_men(TeamRecord*) */
    *(.text._Z18draw_objects_frame* .text._ZL18draw_objects_frame* .text._ZN12_GLOBAL__N_118draw_objects_frame*)  /* src/frontend/screen_runner.cpp: (anonymous namespace)::draw_objects_frame() */
    *(.text._Z23controller_assign_close* .text._ZL23controller_assign_close* .text._ZN12_GLOBAL__N_123controller_assign_close*)  /* src/frontend/controller_assign.cpp: controller_assign_close(menu_screen*) */
    *(.text._Z16reset_commentary* .text._ZL16reset_commentary* .text._ZN12_GLOBAL__N_116reset_commentary*)  /* src/display/commentary.cpp: reset_commentary() */
    *(.text._Z20link_lineup_to_slots* .text._ZL20link_lineup_to_slots* .text._ZN12_GLOBAL__N_120link_lineup_to_slots*)  /* src/match/match_setup.cpp: link_lineup_to_slots() */
    *(.text._Z19load_hud_sprite_set* .text._ZL19load_hud_sprite_set* .text._ZN12_GLOBAL__N_119load_hud_sprite_set*)  /* src/display/hud_draw.cpp: load_hud_sprite_set(int, char const*, char const*) */
    *(.text._Z16free_match_scene* .text._ZL16free_match_scene* .text._ZN12_GLOBAL__N_116free_match_scene*)  /* src/display/match_scene.cpp: free_match_scene() */
    *(.text._Z17bind_texture_name* .text._ZL17bind_texture_name* .text._ZN12_GLOBAL__N_117bind_texture_name*)  /* src/display/model_instances.cpp: (anonymous namespace)::bind_texture_name(std::string const&) */
    *(.text._Z3tca* .text._ZL3tca* .text._ZN12_GLOBAL__N_13tca*)  /* src/display/bar_models.cpp: (anonymous namespace)::tca(char const*) */
    *(.text._Z15load_commentary* .text._ZL15load_commentary* .text._ZN12_GLOBAL__N_115load_commentary*)  /* src/display/commentary.cpp: load_commentary() */
    *(.text._Z23record_unless_replaying* .text._ZL23record_unless_replaying* .text._ZN12_GLOBAL__N_123record_unless_replaying*)  /* src/display/display_hooks.cpp: (anonymous namespace)::record_unless_replaying(unsigned int) */
    *(.text._Z10player_act* .text._ZL10player_act* .text._ZN12_GLOBAL__N_110player_act*)  /* src/players/actions.cpp: player_act(PlayerSlot*) */
    *(.text._Z14place_by_state* .text._ZL14place_by_state* .text._ZN12_GLOBAL__N_114place_by_state*)  /* src/match/officials.cpp: (anonymous namespace)::place_by_state() */
    *(.text._Z16situation_camera* .text._ZL16situation_camera* .text._ZN12_GLOBAL__N_116situation_camera*)  /* src/display/display_hooks.cpp: (anonymous namespace)::situation_camera(int, int, int, int, CameraView) */
    *(.text._Z13draw_3d_frame* .text._ZL13draw_3d_frame* .text._ZN12_GLOBAL__N_113draw_3d_frame*)  /* src/display/match_scene.cpp: draw_3d_frame() */
    *(.text._Z21camera_select_by_keys* .text._ZL21camera_select_by_keys* .text._ZN12_GLOBAL__N_121camera_select_by_keys*)  /* src/display/camera_presets.cpp: camera_select_by_keys() */
    *(.text._Z19read_match_settings* .text._ZL19read_match_settings* .text._ZN12_GLOBAL__N_119read_match_settings*)  /* src/match/match_setup.cpp: read_match_settings() */
    *(.text._Z23place_players_for_start* .text._ZL23place_players_for_start* .text._ZN12_GLOBAL__N_123place_players_for_start*)  /* src/match/match_setup.cpp: place_players_for_start(TeamRecord*) */
    *(.text._Z16side_names_fault* .text._ZL16side_names_fault* .text._ZN12_GLOBAL__N_116side_names_fault*)  /* src/display/commentary.cpp: (anonymous namespace)::side_names_fault(unsigned char const*, unsigned int) */
    *(.text._Z15playback_active* .text._ZL15playback_active* .text._ZN12_GLOBAL__N_115playback_active*)  /* src/display/display_hooks.cpp: (anonymous namespace)::playback_active() */
    *(.text._Z23update_controller_edges* .text._ZL23update_controller_edges* .text._ZN12_GLOBAL__N_123update_controller_edges*)  /* src/platform/controllers.cpp: update_controller_edges() */
    *(.text._Z20update_motion_limits* .text._ZL20update_motion_limits* .text._ZN12_GLOBAL__N_120update_motion_limits*)  /* src/players/movement.cpp: update_motion_limits(PlayerSlot*) */
    *(.text._Z19message_banner_busy* .text._ZL19message_banner_busy* .text._ZN12_GLOBAL__N_119message_banner_busy*)  /* src/display/hud.cpp: message_banner_busy() */
    *(.text._ZNSt23_Sp_counted_ptr_inplaceIN12_GLOBAL__N_19SoundDataESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv .text._ZNSt23_Sp_counted_ptr_inplaceIN12_GLOBAL__N_19SoundDataESaIvELN9__gnu_cxx12_Lock_policyE2EE10_M_disposeEv.*)
    *(.text._Z20captains_shake_hands* .text._ZL20captains_shake_hands* .text._ZN12_GLOBAL__N_120captains_shake_hands*)  /* src/match/set_play_director.cpp: captains_shake_hands() */
    *(.text._Z18get_joint_position* .text._ZL18get_joint_position* .text._ZN12_GLOBAL__N_118get_joint_position*)  /* src/players/man_display.cpp: get_joint_position(int*, PlayerSlot const*, unsigned int, unsigned int, int, unsigned char, int) */
    *(.text._Z17coin_toss_line_up* .text._ZL17coin_toss_line_up* .text._ZN12_GLOBAL__N_117coin_toss_line_up*)  /* src/match/set_play_director.cpp: coin_toss_line_up() */
    *(.text._Z13waiting_group* .text._ZL13waiting_group* .text._ZN12_GLOBAL__N_113waiting_group*)  /* src/display/display_hooks.cpp: (anonymous namespace)::waiting_group() */
    *(.text._Z27place_men_for_centre_bounce* .text._ZL27place_men_for_centre_bounce* .text._ZN12_GLOBAL__N_127place_men_for_centre_bounce*)  /* src/match/stoppages.cpp: place_men_for_centre_bounce() */
    *(.text._Z11follow_both* .text._ZL11follow_both* .text._ZN12_GLOBAL__N_111follow_both*)  /* src/match/officials.cpp: (anonymous namespace)::follow_both(short) */
    *(.text._Z16pause_remembered* .text._ZL16pause_remembered* .text._ZN12_GLOBAL__N_116pause_remembered*)  /* src/display/display_hooks.cpp: (anonymous namespace)::pause_remembered() */
    *(.text._Z17get_limb_position* .text._ZL17get_limb_position* .text._ZN12_GLOBAL__N_117get_limb_position*)  /* src/match/ball_contacts.cpp: get_limb_position(int*, PlayerSlot*, int, int, int, int) */
    *(.text._Z26place_men_for_bounce_setup* .text._ZL26place_men_for_bounce_setup* .text._ZN12_GLOBAL__N_126place_men_for_bounce_setup*)  /* src/match/stoppages.cpp: place_men_for_bounce_setup() */
    *(.text._Z28place_men_for_bounce_options* .text._ZL28place_men_for_bounce_options* .text._ZN12_GLOBAL__N_128place_men_for_bounce_options*)  /* src/match/stoppages.cpp: place_men_for_bounce_options() */
    *(.text._Z11play_effect* .text._ZL11play_effect* .text._ZN12_GLOBAL__N_111play_effect*)  /* src/display/match_sound.cpp: play_effect(MatchEffectId, int, int) */
    *(.text._Z21contest_centre_bounce* .text._ZL21contest_centre_bounce* .text._ZN12_GLOBAL__N_121contest_centre_bounce*)  /* src/match/stoppages.cpp: contest_centre_bounce() */
    *(.text._Z13bounce_rule_d* .text._ZL13bounce_rule_d* .text._ZN12_GLOBAL__N_113bounce_rule_d*)  /* src/match/ball.cpp: bounce_rule_d(BallState*, int) */
    *(.text._Z13bounce_rule_c* .text._ZL13bounce_rule_c* .text._ZN12_GLOBAL__N_113bounce_rule_c*)  /* src/match/ball.cpp: bounce_rule_c(BallState*, int) */
    *(.text._Z16give_ball_action* .text._ZL16give_ball_action* .text._ZN12_GLOBAL__N_116give_ball_action*)  /* src/players/behaviour_set_kicks.cpp: give_ball_action(ManAction, int) */
    *(.text._Z20loose_ball_support_c* .text._ZL20loose_ball_support_c* .text._ZN12_GLOBAL__N_120loose_ball_support_c*)  /* src/match/man_behaviours.cpp: loose_ball_support_c(PlayerSlot*) */
    *(.text._Z15hold_mark_award* .text._ZL15hold_mark_award* .text._ZN12_GLOBAL__N_115hold_mark_award*)  /* hold_mark_award() */
    *(.text._Z17start_screen_wipe* .text._ZL17start_screen_wipe* .text._ZN12_GLOBAL__N_117start_screen_wipe*)  /* src/display/display_hooks.cpp: (anonymous namespace)::start_screen_wipe(ScreenTransition, int, TransitionDirection) */
    *(.text._Z12person_skill* .text._ZL12person_skill* .text._ZN12_GLOBAL__N_112person_skill*)  /* src/match/proposals.cpp: person_skill(PlayerSlot const*, int) */
    *(.text._Z20run_to_numbered_spot* .text._ZL20run_to_numbered_spot* .text._ZN12_GLOBAL__N_120run_to_numbered_spot*)  /* src/match/proposals.cpp: run_to_numbered_spot(PlayerSlot*, FormationSpots const*) */
    *(.text._Z17choose_locomotion* .text._ZL17choose_locomotion* .text._ZN12_GLOBAL__N_117choose_locomotion*)  /* src/players/locomotion.cpp: (anonymous namespace)::choose_locomotion(PlayerSlot*) */
    *(.text._Z18repeat_owed_prompt* .text._ZL18repeat_owed_prompt* .text._ZN12_GLOBAL__N_118repeat_owed_prompt*)  /* src/match/owed_prompts.cpp: repeat_owed_prompt() */
    *(.text._Z11hold_behind* .text._ZL11hold_behind* .text._ZN12_GLOBAL__N_111hold_behind*)  /* src/match/set_kicks.cpp: hold_behind() */
    *(.text._Z23rotate_offset_by_facing* .text._ZL23rotate_offset_by_facing* .text._ZN12_GLOBAL__N_123rotate_offset_by_facing*)  /* src/match/ball_contacts.cpp: rotate_offset_by_facing(int*, OffsetPoint const&, unsigned char) */
    *(.text._Z7handler* .text._ZL7handler* .text._ZN12_GLOBAL__N_17handler*)  /* src/match/kick_outs.cpp: void (anonymous namespace)::handler<71>() */
    *(.text._Z27place_opponent_for_kick_out* .text._ZL27place_opponent_for_kick_out* .text._ZN12_GLOBAL__N_127place_opponent_for_kick_out*)  /* src/match/kick_outs.cpp: place_opponent_for_kick_out(PlayerSlot*) */
    *(.text._Z22place_men_for_kick_out* .text._ZL22place_men_for_kick_out* .text._ZN12_GLOBAL__N_122place_men_for_kick_out*)  /* src/match/kick_outs.cpp: place_men_for_kick_out() */
    *(.text._Z24update_kick_out_overlays* .text._ZL24update_kick_out_overlays* .text._ZN12_GLOBAL__N_124update_kick_out_overlays*)  /* src/match/kick_outs.cpp: update_kick_out_overlays() */
    *(.text._Z21kick_out_kicker_ready* .text._ZL21kick_out_kicker_ready* .text._ZN12_GLOBAL__N_121kick_out_kicker_ready*)  /* src/match/kick_outs.cpp: kick_out_kicker_ready() */
    *(.text._Z21install_kickout_spots* .text._ZL21install_kickout_spots* .text._ZN12_GLOBAL__N_121install_kickout_spots*)  /* src/match/state_entry.cpp: install_kickout_spots(TeamRecord*, FormationSpot const*, int) */
    *(.text._Z22attribute_random_check* .text._ZL22attribute_random_check* .text._ZN12_GLOBAL__N_122attribute_random_check*)  /* src/match/man_behaviours.cpp: attribute_random_check(PlayerSlot*, int, int, int) */
    *(.text._Z31choose_oppose_kickout_positions* .text._ZL31choose_oppose_kickout_positions* .text._ZN12_GLOBAL__N_131choose_oppose_kickout_positions*)  /* src/match/kick_out_positions.cpp: choose_oppose_kickout_positions(TeamRecord*, int) */
    *(.text._Z5claim* .text._ZL5claim* .text._ZN12_GLOBAL__N_15claim*)  /* src/match/kick_out_positions.cpp: (anonymous namespace)::claim(TeamRecord*, FormationSpot const&, PlayerSlot const*) */
    *(.text._ZNSt6vectorIN12_GLOBAL__N_113ScriptedEventESaIS1_EE9push_backERKS1_ .text._ZNSt6vectorIN12_GLOBAL__N_113ScriptedEventESaIS1_EE9push_backERKS1_.*)
    *(.text._Z19hold_throw_in_setup* .text._ZL19hold_throw_in_setup* .text._ZN12_GLOBAL__N_119hold_throw_in_setup*)  /* src/match/stoppages.cpp: hold_throw_in_setup() */
    *(.text._Z16contest_throw_in* .text._ZL16contest_throw_in* .text._ZN12_GLOBAL__N_116contest_throw_in*)  /* src/match/stoppages.cpp: contest_throw_in() */
    *(.text._Z15ruck_at_landing* .text._ZL15ruck_at_landing* .text._ZN12_GLOBAL__N_115ruck_at_landing*)  /* src/match/stoppages.cpp: (anonymous namespace)::ruck_at_landing(PlayerSlot*, unsigned int) */
    *(.text._Z21kick_out_men_in_place* .text._ZL21kick_out_men_in_place* .text._ZN12_GLOBAL__N_121kick_out_men_in_place*)  /* src/match/men_in_place.cpp: kick_out_men_in_place() */
    *(.text._Z24anim_event_spoil_contact* .text._ZL24anim_event_spoil_contact* .text._ZN12_GLOBAL__N_124anim_event_spoil_contact*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_spoil_contact(PlayerSlot*) */
    *(.text._Z11ball_within* .text._ZL11ball_within* .text._ZN12_GLOBAL__N_111ball_within*)  /* src/players/frame_events.cpp: (anonymous namespace)::ball_within(int const*, int, int) */
    *(.text._Z24anim_event_throw_in_done* .text._ZL24anim_event_throw_in_done* .text._ZN12_GLOBAL__N_124anim_event_throw_in_done*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_throw_in_done(PlayerSlot*) */
    *(.text._Z20anim_event_all_clear* .text._ZL20anim_event_all_clear* .text._ZN12_GLOBAL__N_120anim_event_all_clear*)  /* src/players/frame_events.cpp: (anonymous namespace)::anim_event_all_clear(PlayerSlot*) */
    *(.text._Z20update_player_effort* .text._ZL20update_player_effort* .text._ZN12_GLOBAL__N_120update_player_effort*)  /* src/players/movement.cpp: update_player_effort() */
    *(.text._Z13steer_look_at* .text._ZL13steer_look_at* .text._ZN12_GLOBAL__N_113steer_look_at*)  /* src/display/display_hooks.cpp: (anonymous namespace)::steer_look_at(int, int, int) */
    *(.text._Z9same_ball* .text._ZL9same_ball* .text._ZN12_GLOBAL__N_19same_ball*)  /* src/match/ball.cpp: (anonymous namespace)::same_ball(BallState const&, BallState const&) */
    *(.text._Z22for_free_men_backwards* .text._ZL22for_free_men_backwards* .text._ZN12_GLOBAL__N_122for_free_men_backwards*)  /* src/match/proposals.h: void for_free_men_backwards<form_kick_out_pass()::{lambda(PlayerSlot*)#1}>(form_kick_out_pass()::{lambda(PlayerSlot*)#1}) */
    *(.text._Z17goal_spot_nearest* .text._ZL17goal_spot_nearest* .text._ZN12_GLOBAL__N_117goal_spot_nearest*)  /* src/match/officials.cpp: (anonymous namespace)::goal_spot_nearest(PlayerSlot const*, short*, short*) */
    *(.text._Z19job_throw_in_signal* .text._ZL19job_throw_in_signal* .text._ZN12_GLOBAL__N_119job_throw_in_signal*)  /* src/match/officials.cpp: (anonymous namespace)::job_throw_in_signal(PlayerSlot*) */
    *(.text._Z8goal_job* .text._ZL8goal_job* .text._ZN12_GLOBAL__N_18goal_job*)  /* src/match/officials.cpp: void (anonymous namespace)::goal_job<1>(PlayerSlot*) */
    *(.text._Z17job_throw_ball_in* .text._ZL17job_throw_ball_in* .text._ZN12_GLOBAL__N_117job_throw_ball_in*)  /* src/match/officials.cpp: (anonymous namespace)::job_throw_ball_in(PlayerSlot*) */
    *(.text._Z13all_clear_job* .text._ZL13all_clear_job* .text._ZN12_GLOBAL__N_113all_clear_job*)  /* src/match/officials.cpp: void (anonymous namespace)::all_clear_job<&(anonymous namespace)::LABEL_ALL_CLEAR_BEHIND>(PlayerSlot*) */
    *(.text._Z21job_take_ball_to_line* .text._ZL21job_take_ball_to_line* .text._ZN12_GLOBAL__N_121job_take_ball_to_line*)  /* src/match/officials.cpp: (anonymous namespace)::job_take_ball_to_line(PlayerSlot*) */
    *(.text._Z16job_back_to_post* .text._ZL16job_back_to_post* .text._ZN12_GLOBAL__N_116job_back_to_post*)  /* src/match/officials.cpp: (anonymous namespace)::job_back_to_post(PlayerSlot*) */
    *(.text._Z27place_mark_man_for_kick_out* .text._ZL27place_mark_man_for_kick_out* .text._ZN12_GLOBAL__N_127place_mark_man_for_kick_out*)  /* src/match/formation.cpp: place_mark_man_for_kick_out(PlayerSlot*) */
    *(.text._Z10paf_length* .text._ZL10paf_length* .text._ZN12_GLOBAL__N_110paf_length*)  /* src/model/paf.cpp: paf_length(PafAnimation const*) */
    *(.text._Z10holds_ball* .text._ZL10holds_ball* .text._ZN12_GLOBAL__N_110holds_ball*)  /* src/players/anim_driver.cpp: holds_ball(PlayerSlot const*) */
    *(.text._Z11pose_source* .text._ZL11pose_source* .text._ZN12_GLOBAL__N_111pose_source*)  /* src/display/model_instances.cpp: (anonymous namespace)::pose_source(AnimSlot const&) */
    *(.text._Z10ease_angle* .text._ZL10ease_angle* .text._ZN12_GLOBAL__N_110ease_angle*)  /* src/display/camera.cpp: (anonymous namespace)::ease_angle(CameraPreset*, double&, double, double&, double&, bool) */
    *(.text._Z14steer_position* .text._ZL14steer_position* .text._ZN12_GLOBAL__N_114steer_position*)  /* src/display/display_hooks.cpp: (anonymous namespace)::steer_position(int, int, int) */
    *(.text._Z19kick_out_setup_tick* .text._ZL19kick_out_setup_tick* .text._ZN12_GLOBAL__N_119kick_out_setup_tick*)  /* src/match/match_flow.cpp: (anonymous namespace)::kick_out_setup_tick() */
    *(.text._Z21kick_out_forming_tick* .text._ZL21kick_out_forming_tick* .text._ZN12_GLOBAL__N_121kick_out_forming_tick*)  /* src/match/match_flow.cpp: (anonymous namespace)::kick_out_forming_tick() */
    *(.text._Z9play_slot* .text._ZL9play_slot* .text._ZN12_GLOBAL__N_19play_slot*)  /* src/display/commentary.cpp: (anonymous namespace)::play_slot(int, PhraseSlot const&, int, int) */
    *(.text._Z17play_phrase_sound* .text._ZL17play_phrase_sound* .text._ZN12_GLOBAL__N_117play_phrase_sound*)  /* src/display/commentary.cpp: (anonymous namespace)::play_phrase_sound(int) */
    *(.text._Z20refresh_phrase_group* .text._ZL20refresh_phrase_group* .text._ZN12_GLOBAL__N_120refresh_phrase_group*)  /* src/display/commentary.cpp: refresh_phrase_group(int) */
    *(.text._Z15hud_text_height* .text._ZL15hud_text_height* .text._ZN12_GLOBAL__N_115hud_text_height*)  /* src/display/hud_draw.cpp: hud_text_height(char const*) */
    *(.text._Z14hud_text_width* .text._ZL14hud_text_width* .text._ZN12_GLOBAL__N_114hud_text_width*)  /* src/display/hud_draw.cpp: hud_text_width(char const*) */
    *(.text._Z10read_small* .text._ZL10read_small* .text._ZN12_GLOBAL__N_110read_small*)  /* src/display/match_scene.cpp: (anonymous namespace)::read_small(char const*) */
    *(.text._ZN12_GLOBAL__N_15SceneC1Ev .text._ZN12_GLOBAL__N_15SceneC1Ev.*)
    *(.text._ZN12_GLOBAL__N_15SceneC2Ev .text._ZN12_GLOBAL__N_15SceneC2Ev.*)
  }
}
INSERT BEFORE .text;
