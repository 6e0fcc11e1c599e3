// Credits of the outside models, tools and catalogue styles the studio builds on.

export interface Acknowledgement {
  name: string;
  by: string;
  url: string;
}

export interface AcknowledgementGroup {
  category: string;
  items: Acknowledgement[];
}

export const CATALOGUE_SITE_URL = 'https://civitai.com';

export const ACKNOWLEDGEMENTS: AcknowledgementGroup[] = [
  {
    category: 'Imagine',
    items: [
      { name: 'Z-Image Turbo', by: 'CivitAI community', url: 'https://huggingface.co/Tongyi-MAI/Z-Image-Turbo' },
      { name: 'Flux.2 Klein 9B', by: 'Black Forest Labs', url: 'https://huggingface.co/black-forest-labs' },
      { name: 'Qwen3 Text Encoders', by: 'Alibaba / Qwen', url: 'https://huggingface.co/Qwen' },
    ],
  },
  {
    category: 'Animate',
    items: [
      { name: 'LTX 2.3', by: 'Lightricks', url: 'https://huggingface.co/Lightricks' },
      { name: 'Gemma 3 12B', by: 'Google DeepMind', url: 'https://huggingface.co/google' },
      { name: 'ComfyUI', by: '', url: 'https://github.com/comfyanonymous/ComfyUI' },
    ],
  },
  {
    category: 'Retexture',
    items: [{ name: 'ControlNet Union 2.1', by: 'CivitAI community', url: 'https://civitai.com' }],
  },
  {
    category: 'Enhance',
    items: [
      { name: 'RTX Video Super Resolution', by: 'NVIDIA', url: 'https://www.nvidia.com' },
      { name: 'SeedVR2', by: 'ByteDance', url: 'https://github.com/ByteDance-Seed/SeedVR' },
      { name: 'Real-ESRGAN', by: '', url: 'https://github.com/xinntao/Real-ESRGAN' },
      { name: 'RIFE v4.26', by: 'with Megvii', url: 'https://github.com/hzwer/Practical-RIFE' },
    ],
  },
  {
    category: 'Sound',
    items: [
      { name: 'ACE-Step 1.5', by: 'ACE-Step', url: 'https://github.com/ace-step' },
      { name: 'HunyuanVideo-Foley XL', by: 'Tencent', url: 'https://github.com/Tencent-Hunyuan' },
      { name: 'Qwen3-TTS 1.7B', by: 'Alibaba / Qwen', url: 'https://huggingface.co/Qwen' },
    ],
  },
  {
    category: 'Retouch',
    items: [
      { name: 'SAM ViT-B', by: 'Meta AI', url: 'https://github.com/facebookresearch/segment-anything' },
      { name: 'IS-Net / rembg', by: 'BRIA AI', url: 'https://github.com/danielgatis/rembg' },
      { name: 'InsightFace', by: 'deepinsight', url: 'https://github.com/deepinsight/insightface' },
      { name: 'FaceFusion', by: 'facefusion', url: 'https://github.com/facefusion/facefusion' },
    ],
  },
  {
    category: 'AI Assistants',
    items: [
      { name: 'Qwen3.5-4B', by: 'Alibaba / Qwen', url: 'https://huggingface.co/Qwen' },
      { name: 'Llama 3.2 3B', by: 'Meta AI', url: 'https://huggingface.co/meta-llama' },
      { name: 'MelBandRoformer', by: '', url: 'https://github.com/KimberleyJensen/Mel-Band-Roformer-Vocal-Model' },
    ],
  },
];

const CREDIT_THEMES = ['Ink', 'Neon', 'Velvet', 'Paper', 'Glass', 'Rust', 'Bloom', 'Frost', 'Dune'];
const CREDIT_FORMS = ['Portrait', 'Landscape', 'Comic', 'Poster', 'Sketch', 'Film', 'Pixel'];

// The catalogue styles the studio ships with; each opens the catalogue's search for it.
export const STYLE_CREDITS: { name: string; url: string }[] = CREDIT_THEMES.flatMap((theme) =>
  CREDIT_FORMS.map((form) => {
    const name = `${theme} ${form}`;
    return { name, url: `${CATALOGUE_SITE_URL}/search/models?query=${encodeURIComponent(name)}` };
  }),
);
