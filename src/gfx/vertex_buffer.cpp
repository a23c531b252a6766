#include "gfx/vertex_buffer.h"

#include <cstddef>

#include "gfx/vertex_buffer_impl.h"

namespace zqv {

static_assert(offsetof(GFXVertexBuffer, nx) == 12 && offsetof(GFXVertexBuffer, r) == 24 &&
                  offsetof(GFXVertexBuffer, u) == 40 && offsetof(GFXVertexBuffer, u2) == 48 &&
                  offsetof(GFXVertexBuffer, tx) == 56,
              "sVertexLayout<GFXVertexBuffer> follows the record");

template class cVertexBufferBase<GFXVertexBuffer, kGFXVertexFormat>;

}  // namespace zqv
