// The engine's own component types, registered by name for documents and run-time lookups.
#pragma once

namespace engine {

// Registers the UI and render components ("Image", "SpriteRenderer", "MeshRenderer", "Camera", "Volume", ...), the
// pipeline's data assets ("ConfigurablePipelineAsset", "RendererData", "VolumeProfile", "Bloom", ...) and the data
// asset "RichTextSettings". The catalogue calls it when it opens a
// folder; code that looks types up without a catalogue calls it first. Repeated calls do nothing.
void RegisterBuiltInTypes();

} // namespace engine
