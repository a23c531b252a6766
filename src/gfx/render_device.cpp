#include "gfx/render_device.h"

cXD3D::cXD3D(cXKernel* kernel) : m_kernel(kernel) {}

cXD3D::~cXD3D() = default;

// The window's context is already current; there is no device state yet.
bool cXD3D::Init() { return true; }
