// Sine tables, matrix helpers on integer angles, point rotations and the
// software path's projection.
#include "gl3d/angle_maths.h"

#include "gl3d/camera_globals.h"
#include "host/picture.h"

#include <cmath>
#include <cstring>

// Indexed by an angle already reduced to 0..16383. Entry 4096, a quarter turn, holds 65536 for the
// sine, which is 1.0.
int32_t fine_sine_table[ANGLE_UNITS];
int32_t fine_cosine_table[ANGLE_UNITS];
int32_t fine_tangent_table[ANGLE_UNITS];

namespace {

constexpr double k_angle_to_radians = 0.0003834951969714103; // 2 pi / 16384
constexpr double k_radians_to_angle = 2607.5945876176133;    // 8192 / pi

// Converts to 16.16 fixed point, so 0.5 becomes 32768. The negated range test also catches NaN,
// which fails both comparisons.
int32_t table_value(double v)
{
    double scaled = std::nearbyint(v * 65536.0);
    // Out of range (the tangent of a right angle) gives what x86 gives.
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

// (v x table entry) >> 16 in 64 bits, the low 32 bits kept.
uint32_t fixed_product(int32_t v, int32_t t) { return static_cast<uint32_t>((int64_t(v) * t) >> 16); }

// Sums are formed in unsigned arithmetic, where overflow wraps, and only the result is turned back
// into a signed value.
int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }

// The mask brings negative angles into one turn: minus a quarter turn rounds to -4096 and becomes
// 12288.
int16_t angle_of(double radians) { return static_cast<int16_t>(round_to_int(radians * k_radians_to_angle) & ANGLE_MASK); }

// Turns each row's pair (i, j): i' = i c - j s, j' = j c + i s.
void rotate_rows(double* m, int i, int j, double s, double c)
{
    // Mixing two columns in every row multiplies the matrix by the rotation on the right. Both old
    // values are read before either is written.
    for (int row = 0; row < 3; ++row) {
        double* r = m + 3 * row;
        double a = r[i], b = r[j];
        r[i] = a * c - b * s;
        r[j] = b * c + a * s;
    }
}

// Recovers the angles that matrix_from_angles was given, as long as y is within a quarter turn
// either way. The z angle comes first because y needs it: turning by it folds m[0] and m[1] into
// their combined length, so the second argument for y is not negative.
void euler_radians(const double* m, double* x, double* y, double* z)
{
    double t = -std::atan2(m[1], m[0]);
    *z = t;
    *y = std::atan2(m[2], m[0] * std::cos(t) - m[1] * std::sin(t));
    *x = std::atan2(m[5], m[8]);
}

void multiply3(const double* a, const double* b, double* out)
{
    // Collected in a local array, because callers pass the same matrix as an operand and as the
    // destination.
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::memcpy(out, r, sizeof r);
}

} // namespace

void build_sincos_table()
{
    for (int32_t i = 0; i < ANGLE_UNITS; ++i) {
        double a = i * k_angle_to_radians;
        fine_sine_table[i] = table_value(std::sin(a));
        fine_cosine_table[i] = table_value(std::cos(a));
        // The tangent has no value at a quarter and three quarters of a turn, so those entries get
        // the same INT32_MIN that table_value gives out of range.
        fine_tangent_table[i] = (i == 4096 || i == 12288) ? INT32_MIN : table_value(std::tan(a));
    }
}

// The sine of a quarter turn is 65536 once built, and static storage starts at zero, so this one
// entry tells the two states apart.
bool sincos_table_built() { return fine_sine_table[ANGLE_UNITS / 4] != 0; }

void rotate_matrix_x(int32_t angle, double* m)
{
    double a = angle * k_angle_to_radians;
    rotate_rows(m, 1, 2, std::sin(a), std::cos(a));
}

void rotate_matrix_y(int32_t angle, double* m)
{
    double a = angle * k_angle_to_radians;
    rotate_rows(m, 0, 2, std::sin(a), std::cos(a));
}

void rotate_matrix_z(int32_t angle, double* m)
{
    double a = angle * k_angle_to_radians;
    rotate_rows(m, 0, 1, -std::sin(a), std::cos(a)); // the opposite way to x and y
}

void matrix_to_euler_angles(const double* m, int16_t* x_out, int16_t* y_out, int16_t* z_out)
{
    double x, y, z;
    euler_radians(m, &x, &y, &z);
    *z_out = angle_of(z);
    *y_out = angle_of(y);
    *x_out = angle_of(x);
}

// Multiplies the point as a row by the matrix, with x negated on the way in and again on the way
// out; that is where the mixed signs come from.
void transform_point_by_matrix(int32_t* x, int32_t* y, int32_t* z, const double* m)
{
    // Copied first, since the results overwrite the inputs one at a time.
    long double px = *x, py = *y, pz = *z;
    *x = round_to_int(static_cast<double>(m[0] * px - m[3] * py - m[6] * pz));
    *y = round_to_int(static_cast<double>(-m[1] * px + m[4] * py + m[7] * pz));
    *z = round_to_int(static_cast<double>(-m[2] * px + m[5] * py + m[8] * pz));
}

// The same sum with rows and columns exchanged. For a pure rotation it undoes
// transform_point_by_matrix, apart from rounding.
void transform_point_by_matrix_other(int32_t* x, int32_t* y, int32_t* z, const double* m)
{
    long double px = *x, py = *y, pz = *z;
    *x = round_to_int(static_cast<double>(m[0] * px - m[1] * py - m[2] * pz));
    *y = round_to_int(static_cast<double>(-m[3] * px + m[4] * py + m[5] * pz));
    *z = round_to_int(static_cast<double>(-m[6] * px + m[7] * py + m[8] * pz));
}

int32_t round_to_int(double value)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(value);
    // The cast is undefined outside the 32-bit range, so such values and NaN return INT32_MIN.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Takes radians, unlike the integer angles used by the matrix functions.
double sin_cos(double angle, double* cos_out)
{
    *cos_out = std::cos(angle);
    return std::sin(angle);
}

void matrix_to_euler_radians(const double* m, double* x_out, double* y_out, double* z_out)
{
    euler_radians(m, x_out, y_out, z_out);
}

// The remainder keeps its sign, so a negative angle ends up near the top of 16 bits: -4096 comes
// out as 61440, where matrix_to_euler_angles gives 12288. Both agree in the low 14 bits.
void matrix_to_euler_angles_modulo(const double* m, uint16_t* x_out, uint16_t* y_out, uint16_t* z_out)
{
    double x, y, z;
    euler_radians(m, &x, &y, &z);
    *x_out = static_cast<uint16_t>(round_to_int(x * k_radians_to_angle) % ANGLE_UNITS);
    *y_out = static_cast<uint16_t>(round_to_int(y * k_radians_to_angle) % ANGLE_UNITS);
    *z_out = static_cast<uint16_t>(round_to_int(z * k_radians_to_angle) % ANGLE_UNITS);
}

void matrix_multiply_onto(const double* a, double* b) { multiply3(a, b, b); }
void matrix_multiply_onto_after(const double* a, double* b) { multiply3(b, a, b); }

// Overwrites the matrix, with the result rotate_matrix_y would give on an identity.
void matrix_rotation_y(int32_t angle, double* out)
{
    double a = angle * k_angle_to_radians;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(out, identity, sizeof identity);
    out[0] = out[8] = std::cos(a);
    out[2] = std::sin(a);
    out[6] = -std::sin(a);
}

// Negates the entries that link x with y or z, which is the matrix seen with the x axis flipped.
// m[0] would be flipped twice, so it stays. A second call restores the original.
void matrix_mirror(double* m)
{
    static const int mirrored[4] = {1, 2, 3, 6};
    for (int i : mirrored) m[i] = -m[i];
}

// The axis must have length 1, as it is not normalised here. About x this turns the same way as
// rotate_matrix_x, but about y and z the opposite way to rotate_matrix_y and rotate_matrix_z: a
// quarter turn about z puts 1 in out[1].
void matrix_axis_rotation(int32_t angle, double x, double y, double z, double* out)
{
    double a = angle * k_angle_to_radians;
    double c = std::cos(a), s = std::sin(a), t = 1 - c;
    out[0] = x * x + (1 - x * x) * c;
    out[4] = y * y + (1 - y * y) * c;
    out[8] = z * z + (1 - z * z) * c;
    out[1] = x * y * t + z * s;
    out[3] = x * y * t - z * s;
    out[6] = z * x * t + y * s;
    out[2] = z * x * t - y * s;
    out[5] = y * z * t + x * s;
    out[7] = y * z * t - x * s;
}

void matrix_rotate_about_axis(int32_t angle, double x, double y, double z, double* m)
{
    double r[9];
    matrix_axis_rotation(angle, x, y, z, r);
    // The rotation goes on the right, as in the rotate_matrix functions.
    multiply3(m, r, m);
}

void matrix_from_angles(int16_t x, int16_t y, int16_t z, double* out)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(out, identity, sizeof identity);
    // The order is part of the result: x, then y, then z, which is the order
    // matrix_to_euler_angles takes apart.
    rotate_matrix_x(x, out);
    rotate_matrix_y(y, out);
    rotate_matrix_z(z, out);
}

void vector_by_angles(const float* v, int16_t x, int16_t y, int16_t z, float* out)
{
    double m[9];
    matrix_from_angles(x, y, z, m);
    // Kept apart so that out may be the same array as v.
    float r[3];
    for (int i = 0; i < 3; ++i) r[i] = static_cast<float>(v[0] * m[i] + v[1] * m[3 + i] + v[2] * m[6 + i]);
    std::memcpy(out, r, sizeof r);
}

// Points from a to b with length 1: from the origin to (30, 0, 40) it gives (0.6, 0, 0.8). Equal
// points give a zero vector.
void direction_vector(const int32_t* a, const int32_t* b, float* out)
{
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(b[i] - a[i]);
    normalise_vector(out);
}

void normalise_vector(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is rather than divided by zero.
    if (length == 0.0f) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

void cross_product(const float* a, const float* b, float* out)
{
    float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

void dot_product(const float* a, const float* b, float* out) { *out = a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The product needs 64 bits before the shift. In 16.16 terms, 98304 (1.5) by 131072 (2.0) gives
// 196608 (3.0).
int32_t fixed_multiply(int32_t a, int32_t b) { return wrap(static_cast<uint32_t>((int64_t(a) * b) >> 16)); }

double float_abs(double value) { return std::fabs(value); }

// Works through the logarithm, so x should be above zero. A negative x gives NaN even for a whole
// y.
double power(double x, double y) { return std::exp2(y * std::log2(x)); }

void rotate_point_pitch(int32_t x, int32_t y, int32_t z, int32_t* out_x, int32_t* out_y, int32_t* out_z, int32_t angle)
{
    // Negated as unsigned, which is defined for every input, then masked to one turn. An angle of
    // 4096 reads entry 12288, where the sine is -65536, so (0, 0, 100) turns to (0, 100, 0).
    uint32_t i = (0u - static_cast<uint32_t>(angle)) & ANGLE_MASK;
    int32_t s = fine_sine_table[i], c = fine_cosine_table[i];
    *out_x = x;
    *out_y = wrap(fixed_product(y, c) - fixed_product(z, s));
    *out_z = wrap(fixed_product(y, s) + fixed_product(z, c));
}

void rotate_point_yaw(int32_t x, int32_t y, int32_t z, int32_t* out_x, int32_t* out_y, int32_t* out_z, int32_t angle)
{
    // With the negated index, an angle of 4096 takes (0, 0, 100) to (-100, 0, 0).
    uint32_t i = (0u - static_cast<uint32_t>(angle)) & ANGLE_MASK;
    int32_t s = fine_sine_table[i], c = fine_cosine_table[i];
    *out_x = wrap(fixed_product(x, c) + fixed_product(z, s));
    *out_y = y;
    *out_z = wrap(fixed_product(z, c) - fixed_product(x, s));
}

void rotate_point_roll(int32_t x, int32_t y, int32_t z, int32_t* out_x, int32_t* out_y, int32_t* out_z, int32_t angle)
{
    // Not negated here: an angle of 4096 takes (100, 0, 0) to (0, 100, 0).
    uint32_t i = static_cast<uint32_t>(angle) & ANGLE_MASK;
    int32_t s = fine_sine_table[i], c = fine_cosine_table[i];
    *out_x = wrap(fixed_product(x, c) - fixed_product(y, s));
    *out_y = wrap(fixed_product(x, s) + fixed_product(y, c));
    *out_z = z;
}

CameraGlobals camera_globals = INITIAL_CAMERA_GLOBALS;

void project_point(int32_t x, int32_t y, int32_t z, int32_t* screen_x, int32_t* screen_y)
{
    // The divisor is 1 at depth 0 and 2 when z equals the projection scale, where x and y are
    // halved. It must not reach zero, which happens at z equal to minus the scale. y is negated
    // because screen rows count downwards.
    double f = z / camera_globals.projection_scale + 1.0;
    *screen_x = round_to_int(x / f) + PICTURE_WIDTH / 2;
    *screen_y = round_to_int(-static_cast<double>(y) / f) + PICTURE_HEIGHT / 2;
}

int32_t project_world_point(int32_t x, int32_t y, int32_t z, int32_t* screen_x, int32_t* screen_y)
{
    const CameraGlobals& cam = camera_globals;
    // Subtracted as unsigned so that far-apart coordinates wrap instead of overflowing.
    int32_t ox = wrap(uint32_t(x) - uint32_t(cam.x));
    int32_t oy = wrap(uint32_t(y) - uint32_t(cam.y));
    int32_t oz = wrap(uint32_t(z) - uint32_t(cam.z));
    // Yaw comes before pitch, and swapping them would change the view. The inputs are passed by
    // value, so the same variables can take the results.
    rotate_point_yaw(ox, oy, oz, &ox, &oy, &oz, cam.yaw);
    rotate_point_pitch(ox, oy, oz, &ox, &oy, &oz, cam.pitch);
    // The screen outputs are not written in this case, so callers must check the sign of the depth
    // before using them.
    if (oz < 0) return oz;
    project_point(ox, oy, oz, screen_x, screen_y);
    return oz;
}
