// Reading glTF 2.0 binary files through tinygltf. tinygltf parses the JSON
// and splits the chunks; everything it hands back is checked here before it
// is read (indices in range, accessors inside their views, views inside
// their buffers), so a broken file is one clear error and never a read out
// of bounds. External files are never opened: a .glb carries everything.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <tiny_gltf.h>

#include "engine/models/Model.h"

namespace engine {

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
// The chunk type tags of the glTF 2.0 binary container, written as readU32 returns them.
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;

// Builds the number byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters: the bytes 02 00 00 00 give 2. The caller has to make sure that four bytes are
// there.
std::uint32_t readU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The container before tinygltf sees it: header, and chunks that lie inside the file.
bool checkContainer(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    // Twenty bytes are the 12-byte header and one 8-byte chunk header, so the fixed header reads
    // below stay inside the buffer.
    if (size < 20) {
        error = "too short for a glTF binary file (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (readU32(bytes) != kGlbMagic) {
        error = "not a glTF binary file (no \"glTF\" magic)";
        return false;
    }
    if (readU32(bytes + 4) != 2) {
        error = "glTF binary version " + std::to_string(readU32(bytes + 4)) + ", expected 2";
        return false;
    }
    // The header's own length governs the walk below. A file longer than that passes, and the walk
    // leaves its tail alone.
    const std::uint32_t length = readU32(bytes + 8);
    if (length > size) {
        error = "truncated: the header says " + std::to_string(length) + " bytes, the file has " + std::to_string(size);
        return false;
    }
    // Steps from chunk to chunk, each an 8-byte header (length, then type) and its payload: a
    // first payload of 20 bytes moves at from 12 to 40. The checks keep at from passing length, so
    // the unsigned subtractions cannot wrap.
    std::size_t at = 12;
    int chunk = 0;
    while (at < length) {
        if (length - at < 8) {
            error = "chunk " + std::to_string(chunk) + " at byte " + std::to_string(at) + ": its header is cut off";
            return false;
        }
        const std::uint32_t chunkLength = readU32(bytes + at);
        const std::uint32_t type = readU32(bytes + at + 4);
        // Compares with the room that is left instead of adding up an end position. This also
        // keeps the 32-bit sum 8 + chunkLength further down from wrapping.
        if (chunkLength > length - at - 8) {
            error = "chunk " + std::to_string(chunk) + " at byte " + std::to_string(at) + ": " +
                    std::to_string(chunkLength) + " bytes reach past the end of the file";
            return false;
        }
        if (chunk == 0 && type != kChunkJson) {
            error = "the first chunk is not JSON";
            return false;
        }
        // A file with only a JSON chunk passes, but a second chunk has to be the binary one. Later
        // chunks may have any type as long as they fit.
        if (chunk == 1 && type != kChunkBin) {
            error = "the second chunk is not binary data";
            return false;
        }
        at += 8 + chunkLength;
        ++chunk;
    }
    // Reached when the header gives a length of 12 or less, so that the loop never ran.
    if (chunk == 0) {
        error = "no JSON chunk";
        return false;
    }
    return true;
}

// Nothing outside the file is ever read.
bool refuseFileExists(const std::string&, void*) { return false; }
// Hands the path back as it stands, with no home directory or variable expanded.
std::string keepPath(const std::string& path, void*) { return path; }
// Appends to err instead of replacing it, so messages gathered earlier in the load are kept.
bool refuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "refers to the outside file \"" + path + "\"; a model must carry its own data\n";
    return false;
}
bool refuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Passes the work on to tinygltf's own decoder. With the null user pointer that readBytes
// registers, the decoder expands pixels to four channels, which readImages insists on.
bool loadImage(tinygltf::Image* image, const int index, std::string* err, std::string* warn, int w, int h,
               const unsigned char* bytes, int size, void* user) {
    return tinygltf::LoadImageData(image, index, err, warn, w, h, bytes, size, user);
}

// Bytes in one component, or 0 for a type with no conversion here, such as doubles and signed
// 32-bit integers. readAccessor turns the 0 into an error before it can reach the stride
// arithmetic.
int componentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Numbers in one element, or 0 for shapes that are not read, MAT2 and MAT3 among them.
int componentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

// glTF is right-handed with +X to the model's left; the engine is left-handed
// with +X to the right. Mirroring X maps one onto the other.
glm::vec3 mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }
// Flipping X reverses turns about Y and Z and leaves turns about X alone: a quarter turn about Y
// with y = 0.707 becomes one with y = -0.707.
glm::quat mirror(glm::quat q) { return glm::quat(q.w, q.x, -q.y, -q.z); }
// Since s is its own inverse, s * m * s is the same transform expressed in the engine's axes.
// Products carry over too: mirroring two matrices and multiplying them equals mirroring their
// product, so node chains stay consistent.
glm::mat4 mirror(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    return s * m * s;
}

}  // namespace

// Copies a parsed tinygltf model into a Model, one stage for each kind of data. The stages append
// to m_out as they go, so read() is for one run on an empty Model, and after a failure the
// half-filled Model has to be dropped, as readBytes does. Both references must outlive the reader.
class GltfReader {
public:
    GltfReader(const tinygltf::Model& gltf, Model& out) : m_gltf(gltf), m_out(out) {}

    // The order of the stages matters. Materials look up images already read, meshes look up
    // materials, nodes look up meshes, and skins and clips look up nodes; the joint check needs
    // the skins, and the bounds need the node order. The && chain stops at the first failure, and
    // the comma expression then copies its message out and yields false.
    bool read(std::string& error) {
        return readImages() && readMaterials() && readMeshes() && readNodes() && readSkins() && readClips() &&
                   checkSkinnedMeshes() && computeBounds()
               ? true
               : (error = m_error, false);
    }

private:
    // Returns false so that a check can report and leave in one statement. As the first failure
    // ends the read, one message is enough.
    bool fail(const std::string& message) {
        m_error = message;
        return false;
    }

    // An accessor's elements as floats (normalised integers become 0..1), after checking that
    // every byte it reads lies inside its view and its buffer.
    bool readAccessor(int index, const std::string& where, std::initializer_list<int> types, std::vector<float>& out,
                      int& components, std::size_t& count) {
        if (index < 0 || std::size_t(index) >= m_gltf.accessors.size())
            return fail(where + ": accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = m_gltf.accessors[std::size_t(index)];
        const std::string at = where + ": accessor " + std::to_string(index);
        // Each caller lists the shapes it can index, so data[i * 3 + 2] and the like stay inside
        // the list that comes back.
        if (std::find(types.begin(), types.end(), a.type) == types.end()) return fail(at + ": has the wrong type");
        if (a.sparse.isSparse) return fail(at + ": sparse accessors are not supported");
        components = componentCount(a.type);
        const int csize = componentSize(a.componentType);
        if (components == 0 || csize == 0) return fail(at + ": unknown component type");
        if (a.bufferView < 0 || std::size_t(a.bufferView) >= m_gltf.bufferViews.size())
            return fail(at + ": buffer view " + std::to_string(a.bufferView) + " does not exist");
        const tinygltf::BufferView& view = m_gltf.bufferViews[std::size_t(a.bufferView)];
        if (view.buffer < 0 || std::size_t(view.buffer) >= m_gltf.buffers.size())
            return fail(at + ": buffer " + std::to_string(view.buffer) + " does not exist");
        const auto& buffer = m_gltf.buffers[std::size_t(view.buffer)].data;
        // Subtracts rather than adds, so huge numbers from the file cannot wrap round: offset 90
        // and length 20 in a 100-byte buffer compare 20 with 10 and fail.
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
            return fail(at + ": buffer view " + std::to_string(a.bufferView) + " reaches past the end of buffer " +
                        std::to_string(view.buffer));
        const std::size_t element = std::size_t(components) * std::size_t(csize);
        // A stride of 0 means tightly packed, so a float VEC3 steps by 12 bytes. Interleaved
        // attributes give a larger one.
        const std::size_t stride = view.byteStride ? view.byteStride : element;
        if (stride < element) return fail(at + ": its stride is shorter than one element");
        count = a.count;
        // Three times the vertex limit, because index lists pass through here as well; readMeshes
        // holds positions to the plain limit. The cap comes before the resize, so a wild count
        // cannot ask for a huge block of memory.
        if (count > ModelLimits::kMaxVerticesPerPrimitive * 3) return fail(at + ": too many elements");
        if (count > 0) {
            if (a.byteOffset > view.byteLength) return fail(at + ": starts past the end of its buffer view");
            const std::size_t room = view.byteLength - a.byteOffset;
            // The last element needs only its own bytes, not a full stride. With room 76, element
            // 12 and stride 32, (76 - 12) / 32 is 2, so three elements fit and the third ends
            // exactly at byte 76. Dividing avoids a count * stride that could overflow.
            if (element > room || (count - 1) > (room - element) / stride)
                return fail(at + ": reads past the end of buffer view " + std::to_string(a.bufferView));
        }
        const std::uint8_t* base = buffer.data() + view.byteOffset + a.byteOffset;
        out.resize(count * std::size_t(components));
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = base + i * stride;
            for (int c = 0; c < components; ++c) {
                const std::uint8_t* q = p + c * csize;
                float v = 0.0f;
                switch (a.componentType) {
                    // Copied with memcpy because the offsets come from the file and need not be
                    // aligned for a float; the wider integers below are read the same way.
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = a.normalized ? *q / 255.0f : float(*q); break;
                    case TINYGLTF_COMPONENT_TYPE_BYTE: {
                        const auto s = static_cast<std::int8_t>(*q);
                        // Signed types reach one step further below zero than above it: -128 / 127
                        // is about -1.008, so the result is held at -1.
                        v = a.normalized ? std::max(s / 127.0f, -1.0f) : float(s);
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        std::uint16_t s;
                        std::memcpy(&s, q, 2);
                        v = a.normalized ? s / 65535.0f : float(s);
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_SHORT: {
                        std::int16_t s;
                        std::memcpy(&s, q, 2);
                        v = a.normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                        std::uint32_t s;
                        std::memcpy(&s, q, 4);
                        v = float(s);
                        break;
                    }
                }
                // Only float components can fail here. Let through, a NaN would spread into the
                // normals, bounds and poses worked out from it.
                if (!std::isfinite(v)) return fail(at + ": element " + std::to_string(i) + " is not a finite number");
                out[i * std::size_t(components) + std::size_t(c)] = v;
            }
        }
        return true;
    }

    // Indices are read as integers (a float would lose the large ones).
    bool readIndices(int index, const std::string& where, std::size_t vertexCount, std::vector<std::uint32_t>& out) {
        if (index < 0 || std::size_t(index) >= m_gltf.accessors.size())
            return fail(where + ": accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = m_gltf.accessors[std::size_t(index)];
        const std::string at = where + ": accessor " + std::to_string(index);
        if (a.type != TINYGLTF_TYPE_SCALAR || (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                               a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                               a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
            return fail(at + ": indices must be unsigned integer scalars");
        // Needed only to call readAccessor, whose checks and count are what is wanted; the floats
        // are thrown away.
        std::vector<float> ignored;
        int components = 0;
        std::size_t count = 0;
        // The bounds checks are the same; read the raw values again as integers.
        if (!readAccessor(index, where, {TINYGLTF_TYPE_SCALAR}, ignored, components, count)) return false;
        // These lookups need no checks of their own: readAccessor has just shown that the view and
        // buffer exist, that the stride is long enough and that the elements fit.
        const tinygltf::BufferView& view = m_gltf.bufferViews[std::size_t(a.bufferView)];
        const auto& buffer = m_gltf.buffers[std::size_t(view.buffer)].data;
        const int csize = componentSize(a.componentType);
        const std::size_t stride = view.byteStride ? view.byteStride : std::size_t(csize);
        const std::uint8_t* base = buffer.data() + view.byteOffset + a.byteOffset;
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* q = base + i * stride;
            std::uint32_t v = 0;
            if (csize == 1) v = *q;
            else if (csize == 2) {
                std::uint16_t s;
                std::memcpy(&s, q, 2);
                v = s;
            } else std::memcpy(&v, q, 4);
            // Has to be caught here, because computeNormals uses the indices on positions without
            // looking again.
            if (v >= vertexCount)
                return fail(at + ": index " + std::to_string(v) + " at " + std::to_string(i) + " is past the " +
                            std::to_string(vertexCount) + " vertices");
            out[i] = v;
        }
        if (count % 3 != 0) return fail(at + ": " + std::to_string(count) + " indices do not make whole triangles");
        return true;
    }

    bool readImages() {
        for (std::size_t i = 0; i < m_gltf.images.size(); ++i) {
            const tinygltf::Image& img = m_gltf.images[i];
            const std::string at = "image " + std::to_string(i);
            // Comes before the pixel arithmetic below, so the casts to size_t start from positive
            // numbers.
            if (img.width <= 0 || img.height <= 0 || img.width > ModelLimits::kMaxImageSide ||
                img.height > ModelLimits::kMaxImageSide)
                return fail(at + ": " + std::to_string(img.width) + " x " + std::to_string(img.height) +
                            " is not a size we draw (1 to " + std::to_string(ModelLimits::kMaxImageSide) + ")");
            // Stops 16-bit images and pixel blocks whose size does not match width x height x 4.
            // The row copies below depend on that size to stay inside both buffers.
            if (img.bits != 8 || img.component != 4 ||
                img.image.size() != std::size_t(img.width) * std::size_t(img.height) * 4)
                return fail(at + ": expected 8-bit RGBA pixels");
            ModelImage out;
            out.width = img.width;
            out.height = img.height;
            // Bottom row first, as the engine's textures are kept.
            const std::size_t row = std::size_t(img.width) * 4;
            // In an image of four rows, output row 0 comes from source row 3 and output row 3 from
            // source row 0.
            out.rgba.resize(img.image.size());
            for (int y = 0; y < img.height; ++y)
                std::memcpy(out.rgba.data() + std::size_t(y) * row,
                            img.image.data() + std::size_t(img.height - 1 - y) * row, row);
            m_out.m_images.push_back(std::move(out));
        }
        return true;
    }

    bool readMaterials() {
        for (std::size_t i = 0; i < m_gltf.materials.size(); ++i) {
            const tinygltf::Material& m = m_gltf.materials[i];
            ModelMaterial out;
            out.name = m.name;
            const auto& f = m.pbrMetallicRoughness.baseColorFactor;
            // A factor list of any other length is passed over and the default of ModelMaterial
            // stands; the same goes for the emission.
            if (f.size() == 4) out.baseColour = glm::vec4(f[0], f[1], f[2], f[3]);
            if (m.emissiveFactor.size() == 3) out.emission = glm::vec3(m.emissiveFactor[0], m.emissiveFactor[1], m.emissiveFactor[2]);
            // Only BLEND counts, so OPAQUE and MASK materials both come out unblended.
            out.blended = m.alphaMode == "BLEND";
            // The presence of the extension is the whole signal; nothing inside it is read.
            out.unlit = m.extensions.count("KHR_materials_unlit") > 0;
            // The lookup takes two steps: the material names a texture, and the texture names an
            // image. What is kept is the image's number, which is also its place in m_images
            // because readImages adds one entry per image. A negative index means no texture.
            const int texture = m.pbrMetallicRoughness.baseColorTexture.index;
            if (texture >= 0) {
                if (std::size_t(texture) >= m_gltf.textures.size())
                    return fail("material " + std::to_string(i) + " \"" + m.name + "\": texture " +
                                std::to_string(texture) + " does not exist");
                const int source = m_gltf.textures[std::size_t(texture)].source;
                if (source < 0 || std::size_t(source) >= m_out.m_images.size())
                    return fail("texture " + std::to_string(texture) + ": image " + std::to_string(source) +
                                " does not exist");
                out.image = source;
            }
            m_out.m_materials.push_back(std::move(out));
        }
        return true;
    }

    bool readMeshes() {
        for (std::size_t mi = 0; mi < m_gltf.meshes.size(); ++mi) {
            const tinygltf::Mesh& mesh = m_gltf.meshes[mi];
            ModelMesh out;
            out.name = mesh.name;
            for (std::size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
                const tinygltf::Primitive& p = mesh.primitives[pi];
                const std::string at = "mesh " + std::to_string(mi) + " \"" + mesh.name + "\" primitive " + std::to_string(pi);
                // -1 is tinygltf's value for an unset mode, and triangles are what glTF means when
                // the mode is left out.
                if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return fail(at + ": only triangles are drawn");
                ModelPrimitive prim;
                // Gives -1 for an attribute the primitive lacks, hence the tests for >= 0 below.
                auto attribute = [&](const char* name) {
                    auto it = p.attributes.find(name);
                    return it == p.attributes.end() ? -1 : it->second;
                };
                std::vector<float> data;
                int components = 0;
                std::size_t count = 0;
                const int position = attribute("POSITION");
                if (position < 0) return fail(at + ": has no POSITION");
                if (!readAccessor(position, at + " POSITION", {TINYGLTF_TYPE_VEC3}, data, components, count)) return false;
                if (count > ModelLimits::kMaxVerticesPerPrimitive) return fail(at + ": too many vertices");
                for (std::size_t i = 0; i < count; ++i)
                    prim.positions.push_back(mirror(glm::vec3(data[i * 3], data[i * 3 + 1], data[i * 3 + 2])));
                // Kept apart because each later readAccessor call overwrites count. sameCount sees
                // count by reference and compares the newest value with this one.
                const std::size_t vertices = count;
                auto sameCount = [&](const char* name) {
                    if (count != vertices)
                        return fail(at + " " + name + ": " + std::to_string(count) + " values for " +
                                    std::to_string(vertices) + " vertices");
                    return true;
                };
                // Missing normals are no error: the list stays empty, and computeNormals fills it
                // once the triangles are known.
                if (int normal = attribute("NORMAL"); normal >= 0) {
                    if (!readAccessor(normal, at + " NORMAL", {TINYGLTF_TYPE_VEC3}, data, components, count) ||
                        !sameCount("NORMAL"))
                        return false;
                    for (std::size_t i = 0; i < count; ++i)
                        prim.normals.push_back(mirror(glm::vec3(data[i * 3], data[i * 3 + 1], data[i * 3 + 2])));
                }
                if (int uv = attribute("TEXCOORD_0"); uv >= 0) {
                    if (!readAccessor(uv, at + " TEXCOORD_0", {TINYGLTF_TYPE_VEC2}, data, components, count) ||
                        !sameCount("TEXCOORD_0"))
                        return false;
                    // glTF counts v from the top of the image; our textures from the bottom.
                    for (std::size_t i = 0; i < count; ++i) prim.uvs.emplace_back(data[i * 2], 1.0f - data[i * 2 + 1]);
                }
                const int joints = attribute("JOINTS_0"), weights = attribute("WEIGHTS_0");
                // The two lists are walked in step by checkSkinnedMeshes, so one without the other
                // would leave nothing to pair with.
                if ((joints >= 0) != (weights >= 0)) return fail(at + ": JOINTS_0 and WEIGHTS_0 come together");
                if (joints >= 0) {
                    if (!readAccessor(joints, at + " JOINTS_0", {TINYGLTF_TYPE_VEC4}, data, components, count) ||
                        !sameCount("JOINTS_0"))
                        return false;
                    for (std::size_t i = 0; i < count; ++i) {
                        glm::u16vec4 j;
                        for (int c = 0; c < 4; ++c) {
                            const float v = data[i * 4 + std::size_t(c)];
                            // The joints arrive as floats, which hold every 16-bit number exactly.
                            // The range test has to come before the cast, because converting a
                            // float that does not fit the integer type is undefined.
                            if (v < 0.0f || v > 65535.0f || v != std::floor(v))
                                return fail(at + " JOINTS_0: vertex " + std::to_string(i) + " has no valid joint index");
                            j[c] = std::uint16_t(v);
                        }
                        prim.joints.push_back(j);
                    }
                    if (!readAccessor(weights, at + " WEIGHTS_0", {TINYGLTF_TYPE_VEC4}, data, components, count) ||
                        !sameCount("WEIGHTS_0"))
                        return false;
                    for (std::size_t i = 0; i < count; ++i) {
                        glm::vec4 w(data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]);
                        // Negative weights count as none, and the rest are scaled to add up to 1:
                        // four weights of 0.5 sum to 2 and become 0.25 each. Without this a vertex
                        // would be pulled towards or away from the origin.
                        w = glm::max(w, glm::vec4(0.0f));
                        const float sum = w.x + w.y + w.z + w.w;
                        // A vertex with no weight at all follows the first joint.
                        prim.weights.push_back(sum > 1e-6f ? w / sum : glm::vec4(1, 0, 0, 0));
                    }
                }
                if (p.indices >= 0) {
                    if (!readIndices(p.indices, at + " indices", vertices, prim.indices)) return false;
                } else {
                    if (vertices % 3 != 0) return fail(at + ": " + std::to_string(vertices) + " vertices do not make whole triangles");
                    // Writing out 0, 1, 2, ... gives primitives without an index list the same
                    // form as the others, so the winding swap and computeNormals need no second
                    // case.
                    for (std::size_t i = 0; i < vertices; ++i) prim.indices.push_back(std::uint32_t(i));
                }
                // Mirroring turned the winding inside out.
                for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3) std::swap(prim.indices[i + 1], prim.indices[i + 2]);
                // Must follow the swap above. The cross product takes its direction from the order
                // of the corners, so the old order would give normals that point inwards.
                if (prim.normals.empty()) computeNormals(prim);
                if (p.material >= 0) {
                    if (std::size_t(p.material) >= m_out.m_materials.size())
                        return fail(at + ": material " + std::to_string(p.material) + " does not exist");
                    prim.material = p.material;
                }
                // Starts from a real vertex, as starting from zero would pull the origin into
                // every box. A primitive without vertices gets an empty box at the origin.
                prim.boundsMin = prim.boundsMax = prim.positions.empty() ? glm::vec3(0) : prim.positions[0];
                for (const auto& v : prim.positions) {
                    prim.boundsMin = glm::min(prim.boundsMin, v);
                    prim.boundsMax = glm::max(prim.boundsMax, v);
                }
                out.primitives.push_back(std::move(prim));
            }
            m_out.m_meshes.push_back(std::move(out));
        }
        return true;
    }

    // Adds each triangle's cross product to its three corners. Its length is twice the triangle's
    // area, so large triangles weigh more and shared vertices come out smooth. The corners
    // (0,0,0), (1,0,0) and (0,1,0) add (0,0,1) each. Indices must already be in range.
    static void computeNormals(ModelPrimitive& prim) {
        prim.normals.assign(prim.positions.size(), glm::vec3(0.0f));
        for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3) {
            const auto a = prim.indices[i], b = prim.indices[i + 1], c = prim.indices[i + 2];
            const glm::vec3 n = glm::cross(prim.positions[b] - prim.positions[a], prim.positions[c] - prim.positions[a]);
            prim.normals[a] += n;
            prim.normals[b] += n;
            prim.normals[c] += n;
        }
        // A vertex that no triangle uses, or only triangles without area, has a sum of zero that
        // cannot be normalised, so it points up instead.
        for (auto& n : prim.normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    }

    bool readNodes() {
        const auto& nodes = m_gltf.nodes;
        if (nodes.size() > ModelLimits::kMaxNodes) return fail("more than " + std::to_string(ModelLimits::kMaxNodes) + " nodes");
        // Sized in one go, because a node writes its number into children that may come later in
        // the list, and the references taken below must not move.
        m_out.m_nodes.resize(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const tinygltf::Node& n = nodes[i];
            ModelNode& out = m_out.m_nodes[i];
            const std::string at = "node " + std::to_string(i) + " \"" + n.name + "\"";
            // An unnamed node gets its number, so the fourth one becomes "node3" and can still be
            // looked up.
            out.name = n.name.empty() ? "node" + std::to_string(i) : n.name;
            // The slash joins names into paths, and findNode treats any text that holds one as a
            // path, so such a name could not be told from a path.
            if (out.name.find('/') != std::string::npos) return fail(at + ": a node name may not hold '/'");
            // The engine keeps translation, rotation and scale apart, so a node given as one
            // matrix is split into those three.
            if (n.matrix.size() == 16) {
                glm::mat4 m;
                // The sixteen numbers run column by column: number 13 goes to m[3][1], the y of
                // the translation.
                for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = float(n.matrix[std::size_t(c)]);
                m = mirror(m);
                out.translation = glm::vec3(m[3]);
                // The scale along each axis is the length of its column, and dividing the column
                // by it leaves the rotation. A column of length 0 would mean dividing by zero, so
                // the check has to come before the rotation is taken.
                out.scale = glm::vec3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
                if (out.scale.x <= 0 || out.scale.y <= 0 || out.scale.z <= 0) return fail(at + ": its matrix has no scale");
                out.rotation = glm::quat_cast(glm::mat3(glm::vec3(m[0]) / out.scale.x, glm::vec3(m[1]) / out.scale.y,
                                                        glm::vec3(m[2]) / out.scale.z));
            } else {
                if (n.translation.size() == 3)
                    out.translation = mirror(glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
                // glTF stores x, y, z, w, whereas glm's constructor takes w first.
                if (n.rotation.size() == 4)
                    out.rotation = mirror(glm::normalize(glm::quat(float(n.rotation[3]), float(n.rotation[0]),
                                                                   float(n.rotation[1]), float(n.rotation[2]))));
                // Not mirrored: a scale along the axes stays the same when X is flipped.
                if (n.scale.size() == 3) out.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
            }
            // A NaN or infinity in any component shows up in the dot product, so one test covers
            // all three. It also refuses finite components above about 1.8e19, whose square no
            // longer fits a float.
            if (!std::isfinite(glm::dot(out.translation, out.translation)) || !std::isfinite(glm::dot(out.scale, out.scale)) ||
                !std::isfinite(out.rotation.w))
                return fail(at + ": its transform is not finite");
            if (n.mesh >= 0) {
                if (std::size_t(n.mesh) >= m_out.m_meshes.size())
                    return fail(at + ": mesh " + std::to_string(n.mesh) + " does not exist");
                out.mesh = n.mesh;
            }
            if (n.skin >= 0) {
                // Compared with tinygltf's list, not with m_skins, because readSkins runs after
                // this stage and that list is still empty.
                if (std::size_t(n.skin) >= m_gltf.skins.size())
                    return fail(at + ": skin " + std::to_string(n.skin) + " does not exist");
                out.skin = n.skin;
            }
            for (int child : n.children) {
                if (child < 0 || std::size_t(child) >= nodes.size())
                    return fail(at + ": child " + std::to_string(child) + " does not exist");
                if (std::size_t(child) == i) return fail(at + ": is its own child");
                ModelNode& c = m_out.m_nodes[std::size_t(child)];
                // With one parent at most, a node can be reached by only one route in the walk
                // below. A child listed twice by the same node is caught here as well.
                if (c.parent >= 0) return fail("node " + std::to_string(child) + ": has two parents");
                c.parent = int(i);
                out.children.push_back(child);
            }
        }
        // Parents before children; a node that never comes up lies on a cycle.
        std::vector<int> stack;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (m_out.m_nodes[i].parent < 0) stack.push_back(int(i));
        // The stack gives back its last entry first. Reversing the roots here and pushing children
        // from last to first below makes the walk follow the file's order.
        std::reverse(stack.begin(), stack.end());
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            ModelNode& node = m_out.m_nodes[std::size_t(n)];
            // The parent was taken off the stack earlier, so its path is complete: "Wheel" under
            // the root "Car" becomes "Car/Wheel".
            node.path = node.parent < 0 ? node.name : m_out.m_nodes[std::size_t(node.parent)].path + "/" + node.name;
            m_out.m_order.push_back(n);
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
        }
        // If A and B are each other's child, both have a parent, neither starts on the stack, and
        // m_order ends up shorter than the node list.
        if (m_out.m_order.size() != nodes.size()) return fail("the node hierarchy has a cycle");
        return true;
    }

    bool readSkins() {
        for (std::size_t si = 0; si < m_gltf.skins.size(); ++si) {
            const tinygltf::Skin& s = m_gltf.skins[si];
            const std::string at = "skin " + std::to_string(si) + " \"" + s.name + "\"";
            ModelSkin out;
            out.name = s.name;
            if (s.joints.empty()) return fail(at + ": has no joints");
            // Counts the joints of this skin alone, whatever the number of nodes in the model.
            if (s.joints.size() > std::size_t(ModelLimits::kMaxJointsPerSkin))
                return fail(at + ": " + std::to_string(s.joints.size()) + " joints, at most " +
                            std::to_string(ModelLimits::kMaxJointsPerSkin) + " are drawn");
            // Kept in the file's order, because the joint numbers in the vertices count along this
            // list and not along the nodes. Number 2 means the third joint of the skin.
            for (int j : s.joints) {
                if (j < 0 || std::size_t(j) >= m_out.m_nodes.size())
                    return fail(at + ": joint node " + std::to_string(j) + " does not exist");
                out.joints.push_back(j);
            }
            if (s.inverseBindMatrices >= 0) {
                std::vector<float> data;
                int components = 0;
                std::size_t count = 0;
                if (!readAccessor(s.inverseBindMatrices, at + " inverseBindMatrices", {TINYGLTF_TYPE_MAT4}, data,
                                  components, count))
                    return false;
                // Matrices and joints are paired by position, so the counts have to agree exactly.
                if (count != s.joints.size())
                    return fail(at + ": " + std::to_string(count) + " inverse bind matrices for " +
                                std::to_string(s.joints.size()) + " joints");
                for (std::size_t j = 0; j < count; ++j) {
                    glm::mat4 m;
                    for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = data[j * 16 + std::size_t(c)];
                    // Mirrored like the positions and nodes, since a joint's transform and its
                    // inverse bind matrix only work together when both use the same axes.
                    out.inverseBind.push_back(mirror(m));
                }
            } else {
                // Leaving the matrices out means identity for every joint in glTF, and filling
                // them in keeps the two lists equally long.
                out.inverseBind.assign(s.joints.size(), glm::mat4(1.0f));
            }
            m_out.m_skins.push_back(std::move(out));
        }
        return true;
    }

    bool readClips() {
        for (std::size_t ai = 0; ai < m_gltf.animations.size(); ++ai) {
            const tinygltf::Animation& a = m_gltf.animations[ai];
            const std::string at = "animation " + std::to_string(ai) + " \"" + a.name + "\"";
            ModelClip clip;
            clip.name = a.name.empty() ? "animation" + std::to_string(ai) : a.name;
            for (std::size_t ci = 0; ci < a.channels.size(); ++ci) {
                const tinygltf::AnimationChannel& ch = a.channels[ci];
                const std::string cat = at + " channel " + std::to_string(ci);
                if (ch.target_path == "weights") continue;  // morph targets are not drawn
                ModelChannel out;
                if (ch.target_node < 0 || std::size_t(ch.target_node) >= m_out.m_nodes.size())
                    return fail(cat + ": target node " + std::to_string(ch.target_node) + " does not exist");
                out.node = ch.target_node;
                if (ch.target_path == "translation") out.path = ChannelPath::Translation;
                else if (ch.target_path == "rotation") out.path = ChannelPath::Rotation;
                else if (ch.target_path == "scale") out.path = ChannelPath::Scale;
                else return fail(cat + ": unknown target path \"" + ch.target_path + "\"");
                if (ch.sampler < 0 || std::size_t(ch.sampler) >= a.samplers.size())
                    return fail(cat + ": sampler " + std::to_string(ch.sampler) + " does not exist");
                const tinygltf::AnimationSampler& s = a.samplers[std::size_t(ch.sampler)];
                // Cubic splines are refused, not approximated: they store three output values per
                // key, which the one-value-per-key reading below cannot take apart. An empty name
                // means linear, glTF's default.
                if (s.interpolation == "STEP") out.interpolation = KeyInterpolation::Step;
                else if (s.interpolation == "LINEAR" || s.interpolation.empty()) out.interpolation = KeyInterpolation::Linear;
                else return fail(cat + ": " + s.interpolation + " interpolation is not supported (LINEAR or STEP)");
                std::vector<float> data;
                int components = 0;
                std::size_t keys = 0, values = 0;
                if (!readAccessor(s.input, cat + " input", {TINYGLTF_TYPE_SCALAR}, data, components, keys)) return false;
                // The calls to front() and back() below need at least one key.
                if (keys == 0) return fail(cat + ": has no keys");
                // A copy, because data is filled again with the output values.
                out.times = data;
                // Equal neighbouring times pass, so a value may jump at one instant; only a step
                // backwards is refused.
                for (std::size_t k = 1; k < keys; ++k)
                    if (out.times[k] < out.times[k - 1]) return fail(cat + ": key times go backwards at key " + std::to_string(k));
                if (out.times.front() < 0.0f) return fail(cat + ": a key before time 0");
                // Decides the shape to ask for: four numbers per key for a quaternion, three for a
                // translation or scale.
                const bool rotation = out.path == ChannelPath::Rotation;
                if (!readAccessor(s.output, cat + " output", {rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3}, data,
                                  components, values))
                    return false;
                if (values != keys)
                    return fail(cat + ": " + std::to_string(values) + " values for " + std::to_string(keys) + " keys");
                for (std::size_t k = 0; k < keys; ++k) {
                    const float* v = &data[k * std::size_t(components)];
                    if (rotation) {
                        // The file's order is x, y, z, w again, so v[3] goes first.
                        glm::quat q = mirror(glm::quat(v[3], v[0], v[1], v[2]));
                        const float len = glm::length(q);
                        // Brings the rotation to unit length. One that is practically zero has no
                        // direction to keep and becomes no rotation, which also avoids dividing by
                        // almost nothing.
                        q = len > 1e-6f ? q / len : glm::quat(1, 0, 0, 0);
                        // Stored as x, y, z, w, unlike the constructor's order. All paths share
                        // one list of vec4, and translations and scales leave w at 0.
                        out.values.emplace_back(q.x, q.y, q.z, q.w);
                    } else {
                        glm::vec3 t(v[0], v[1], v[2]);
                        // Only translations change sign; scale factors are the same in mirrored
                        // axes.
                        if (out.path == ChannelPath::Translation) t = mirror(t);
                        out.values.emplace_back(t, 0.0f);
                    }
                }
                // Times do not go backwards, so the last one is the channel's largest. Channels
                // ending at 1.0 and 2.5 s give a clip of 2.5 s; skipped channels add nothing.
                clip.duration = std::max(clip.duration, out.times.back());
                clip.channels.push_back(std::move(out));
            }
            m_out.m_clips.push_back(std::move(clip));
        }
        return true;
    }

    // Every joint index a skinned vertex names must lie inside its node's skin. An index past
    // it with no weight is harmless in the file but would still be read by the shader's
    // palette lookup, so it becomes joint 0.
    bool checkSkinnedMeshes() {
        // Goes through the nodes because the skin belongs to the node, not to the mesh. A mesh
        // used by two nodes is checked against the skin of each.
        for (std::size_t i = 0; i < m_out.m_nodes.size(); ++i) {
            const ModelNode& node = m_out.m_nodes[i];
            if (node.mesh < 0) continue;
            ModelMesh& mesh = m_out.m_meshes[std::size_t(node.mesh)];
            for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
                ModelPrimitive& prim = mesh.primitives[p];
                if (!prim.skinned()) continue;
                const std::string at = "node " + std::to_string(i) + " \"" + node.name + "\" mesh " +
                                       std::to_string(node.mesh) + " primitive " + std::to_string(p);
                if (node.skin < 0) return fail(at + ": has joints but its node has no skin");
                // The index is in range: readNodes checked it against the file's skins, and
                // readSkins has added one entry for each of them.
                const std::size_t joints = m_out.m_skins[std::size_t(node.skin)].joints.size();
                for (std::size_t v = 0; v < prim.joints.size(); ++v)
                    for (int c = 0; c < 4; ++c) {
                        if (prim.joints[v][c] < joints) continue;
                        // In a skin of 20 joints, joint 25 with a weight of 0.1 is an error, while
                        // with a weight of 0 it is rewritten below.
                        if (prim.weights[v][c] > 0.0f)
                            return fail(at + ": vertex " + std::to_string(v) + " names joint " +
                                        std::to_string(prim.joints[v][c]) + ", past the skin's " +
                                        std::to_string(joints) + " joints");
                        // Does not change the pose, not even for another node that shares this
                        // mesh, because the weight is zero.
                        prim.joints[v][c] = 0;
                    }
            }
        }
        return true;
    }

    bool computeBounds() {
        // Rest pose: each mesh's bounds placed by its node (skinned meshes are in the model's space).
        std::vector<glm::mat4> world(m_out.m_nodes.size(), glm::mat4(1.0f));
        bool any = false;
        glm::vec3 lo(0.0f), hi(0.0f);
        // Follows m_order, which has parents before children, so a parent's world matrix is
        // finished when its child multiplies by it. Going by node number would not ensure that.
        for (int n : m_out.m_order) {
            const ModelNode& node = m_out.m_nodes[std::size_t(n)];
            // Applied from right to left: scale first, then rotation, then translation.
            const glm::mat4 local = glm::translate(glm::mat4(1.0f), node.translation) * glm::mat4_cast(node.rotation) *
                                    glm::scale(glm::mat4(1.0f), node.scale);
            world[std::size_t(n)] = node.parent < 0 ? local : world[std::size_t(node.parent)] * local;
            if (node.mesh < 0) continue;
            for (const auto& prim : m_out.m_meshes[std::size_t(node.mesh)].primitives) {
                const glm::mat4& m = prim.skinned() ? glm::mat4(1.0f) : world[std::size_t(n)];
                // Takes all eight corners, because in a rotated box the two extreme ones need not
                // stay extreme. The lowest three bits of c pick the maximum of x, y and z: c = 5
                // is the corner with maximum x, minimum y and maximum z.
                for (int c = 0; c < 8; ++c) {
                    const glm::vec3 corner((c & 1) ? prim.boundsMax.x : prim.boundsMin.x,
                                           (c & 2) ? prim.boundsMax.y : prim.boundsMin.y,
                                           (c & 4) ? prim.boundsMax.z : prim.boundsMin.z);
                    const glm::vec3 p(m * glm::vec4(corner, 1.0f));
                    // The first corner replaces the zero start value, so the origin does not slip
                    // into the box. A model in which no node has a mesh keeps a box of zeros.
                    lo = any ? glm::min(lo, p) : p;
                    hi = any ? glm::max(hi, p) : p;
                    any = true;
                }
            }
        }
        m_out.m_boundsMin = lo;
        m_out.m_boundsMax = hi;
        return true;
    }

    const tinygltf::Model& m_gltf;
    Model& m_out;
    std::string m_error;
};

// Returns null and sets error when any step fails; on success error is left as it was. The steps
// run from cheap to costly: size, container, tinygltf's parse, then the GltfReader checks. bytes
// has to stay valid only during the call, since what the Model keeps is copied.
std::shared_ptr<const Model> Model::readBytes(const std::uint8_t* bytes, std::size_t size,
                                              const std::string& displayName, std::string& error) {
    auto prefix = [&](const std::string& message) { error = displayName + ": " + message; };
    if (size > ModelLimits::kMaxFileBytes) {
        prefix("larger than " + std::to_string(ModelLimits::kMaxFileBytes >> 20) + " MB");
        return nullptr;
    }
    std::string problem;
    // Runs ahead of tinygltf so that a cut-off or foreign file gets a message that names the chunk
    // and byte.
    if (!checkContainer(bytes, size, problem)) {
        prefix(problem);
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    // Must be set before the load, as tinygltf goes through these callbacks when a buffer or image
    // names a file.
    loader.SetFsCallbacks(tinygltf::FsCallbacks{refuseFileExists, keepPath, refuseRead, refuseWrite, nullptr});
    loader.SetImageLoader(loadImage, nullptr);
    tinygltf::Model gltf;
    std::string err, warn;
    bool ok = false;
    // An exception from the parser leaves ok false, so it takes the same way out as an ordinary
    // failure, with its text as the message.
    try {
        ok = loader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes, static_cast<unsigned int>(size), "");
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // Keeps the first line only, so the caller gets a single line even when tinygltf has
        // collected several messages.
        if (auto nl = err.find('\n'); nl != std::string::npos) err = err.substr(0, nl);
        // Outside files are refused before they are looked for; say so rather than "not found".
        if (const std::string notFound = "File not found : "; err.rfind(notFound, 0) == 0)
            err = "refers to the outside file \"" + err.substr(notFound.size()) + "\"; a model must carry its own data";
        prefix(err.empty() ? "not a readable glTF file" : err);
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    model->m_name = displayName;
    // The reader holds references to gltf and the model, both of which live to the end of this
    // function.
    GltfReader reader(gltf, *model);
    if (!reader.read(problem)) {
        prefix(problem);
        return nullptr;
    }
    return model;
}

// Asks for the size before reading, so a file over the limit is turned away without being loaded.
// readBytes tests the size again, because it can also be called directly.
std::shared_ptr<const Model> Model::readFile(const std::filesystem::path& file, const std::string& displayName,
                                             std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = displayName + ": cannot be read";
        return nullptr;
    }
    if (size > ModelLimits::kMaxFileBytes) {
        error = displayName + ": larger than " + std::to_string(ModelLimits::kMaxFileBytes >> 20) + " MB";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Also fails when fewer bytes arrive than file_size promised, for instance because the file
    // shrank in between. An empty file gets past this line and is refused by checkContainer as too
    // short.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        error = displayName + ": cannot be read";
        return nullptr;
    }
    return readBytes(bytes.data(), bytes.size(), displayName, error);
}

// Text with a slash is compared with full paths, and the first match in the file's order wins. A
// bare name has to be unique: with two nodes called "Wheel", "Wheel" gives -1, while "Car/Wheel"
// still finds the one under "Car". -1 also means not found.
int Model::findNode(std::string_view path) const {
    if (path.find('/') != std::string_view::npos) {
        for (std::size_t i = 0; i < m_nodes.size(); ++i)
            if (m_nodes[i].path == path) return int(i);
        return -1;
    }
    int found = -1;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].name != path) continue;
        if (found >= 0) return -1;  // ambiguous: a path is needed
        found = int(i);
    }
    return found;
}

// With two clips of the same name the earlier one is found, so the later can be reached only by
// its index. -1 means there is none.
int Model::findClip(std::string_view name) const {
    for (std::size_t i = 0; i < m_clips.size(); ++i)
        if (m_clips[i].name == name) return int(i);
    return -1;
}

// In the order of m_clips, so a name's position in the list is also its clip's index. Names that
// occur twice are listed twice.
std::vector<std::string> Model::clipNames() const {
    std::vector<std::string> out;
    for (const auto& c : m_clips) out.push_back(c.name);
    return out;
}

}  // namespace engine
