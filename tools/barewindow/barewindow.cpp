// The least a game window costs: SDL2 video, a 640 x 480 window with an
// OpenGL 3.3 core context made as the game makes its own, cleared and shown
// sixty times a second until it is closed or killed (or for the seconds
// given). tools/footprint.py reads its resident memory as the baseline of
// the game's.
//
// With --draw it also draws one textured triangle over the window each
// frame: the least any window that draws costs, since a driver that
// compiles its shaders on the processor (Mesa's llvmpipe) only then loads
// and runs its compiler.
//
// With KOB99_DEBUG_OUTPUT set it reports its first picture as the game does,
// so that tools/footprint.py can time its start-up, the least the game's
// can be.
//
//     barewindow [--draw] [seconds]
#include <SDL.h>
#include <time.h>
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const vertex_shader = "#version 330 core\n"
                                  "void main() {\n"
                                  "    vec2 corner[3] = vec2[3](vec2(-1, -1), vec2(3, -1), vec2(-1, 3));\n"
                                  "    gl_Position = vec4(corner[gl_VertexID], 0, 1);\n"
                                  "}\n";
const char* const fragment_shader = "#version 330 core\n"
                                    "uniform sampler2D picture;\n"
                                    "out vec4 colour;\n"
                                    "void main() { colour = texture(picture, gl_FragCoord.xy / 640.0); }\n";

template <class F> F gl(const char* name) { return reinterpret_cast<F>(SDL_GL_GetProcAddress(name)); }

// One textured triangle covering the window, ready to draw.
bool prepare_drawing()
{
    auto create_shader = gl<PFNGLCREATESHADERPROC>("glCreateShader");
    auto shader_source = gl<PFNGLSHADERSOURCEPROC>("glShaderSource");
    auto compile_shader = gl<PFNGLCOMPILESHADERPROC>("glCompileShader");
    auto create_program = gl<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
    auto attach_shader = gl<PFNGLATTACHSHADERPROC>("glAttachShader");
    auto link_program = gl<PFNGLLINKPROGRAMPROC>("glLinkProgram");
    auto use_program = gl<PFNGLUSEPROGRAMPROC>("glUseProgram");
    auto gen_vertex_arrays = gl<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays");
    auto bind_vertex_array = gl<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray");
    auto gen_textures = gl<PFNGLGENTEXTURESPROC>("glGenTextures");
    auto bind_texture = gl<PFNGLBINDTEXTUREPROC>("glBindTexture");
    auto tex_image = gl<PFNGLTEXIMAGE2DPROC>("glTexImage2D");
    auto tex_parameter = gl<PFNGLTEXPARAMETERIPROC>("glTexParameteri");
    if (!create_shader || !shader_source || !compile_shader || !create_program || !attach_shader || !link_program ||
        !use_program || !gen_vertex_arrays || !bind_vertex_array || !gen_textures || !bind_texture || !tex_image ||
        !tex_parameter)
        return false;
    const GLuint program = create_program();
    const GLuint shaders[2] = {create_shader(GL_VERTEX_SHADER), create_shader(GL_FRAGMENT_SHADER)};
    const char* const sources[2] = {vertex_shader, fragment_shader};
    for (int i = 0; i < 2; ++i) {
        shader_source(shaders[i], 1, &sources[i], nullptr);
        compile_shader(shaders[i]);
        attach_shader(program, shaders[i]);
    }
    link_program(program);
    use_program(program);
    GLuint vertex_array = 0, texture = 0;
    gen_vertex_arrays(1, &vertex_array);
    bind_vertex_array(vertex_array);
    gen_textures(1, &texture);
    bind_texture(GL_TEXTURE_2D, texture);
    const unsigned texels[4] = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu};
    tex_image(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    tex_parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bool draw = false;
    double seconds = 0.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--draw") == 0) draw = true;
        else seconds = std::atof(argv[i]);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "barewindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "barewindow: %s\n", SDL_GetError());
        return 1;
    }
    auto clear_colour = gl<PFNGLCLEARCOLORPROC>("glClearColor");
    auto clear = gl<PFNGLCLEARPROC>("glClear");
    auto draw_arrays = gl<PFNGLDRAWARRAYSPROC>("glDrawArrays");
    if (!clear_colour || !clear || !draw_arrays || (draw && !prepare_drawing())) {
        std::fprintf(stderr, "barewindow: OpenGL functions missing\n");
        return 1;
    }
    const Uint64 start = SDL_GetTicks64();
    bool first = true;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        clear_colour(0.0f, 0.0f, 0.0f, 1.0f);
        clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (draw) draw_arrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window);
        if (first && std::getenv("KOB99_DEBUG_OUTPUT")) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "first picture shown at %.6f s on the monotonic clock\n",
                         double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
        }
        first = false;
        SDL_Delay(16);
        if (seconds > 0 && SDL_GetTicks64() - start >= Uint64(seconds * 1000)) running = false;
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
