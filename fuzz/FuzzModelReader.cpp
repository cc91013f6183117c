// libFuzzer target: the glTF reader on arbitrary bytes, then every clip of
// whatever reads sampled and skinned, so a file the reader accepts can never
// make the sampler read out of bounds either.
//   ninja -C build-fuzz fuzz_model_reader
//   build-fuzz/fuzz/fuzz_model_reader -max_total_time=60 /tmp/model-corpus assets/models/cars assets/models/creatures

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/models/Model.h"
#include "engine/models/ModelPose.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto model = engine::Model::readBytes(data, size, "fuzz.glb", error);
    if (!model) return 0;
    engine::ModelPose pose(*model);
    for (int c = 0; c < int(model->clips().size()); ++c) {
        const float length = model->clips()[std::size_t(c)].duration;
        for (float t : {-1.0f, 0.0f, length * 0.5f, length, length + 1.0f}) {
            pose.blend(*model, {{c, t, 1.0f}, {0, t, 0.5f}});
            pose.computeMatrices(*model);
        }
    }
    pose.computeMatrices(*model);
    return 0;
}
