// Video restyle presets.

export interface VeluntPresetParameter {
  name: string;
  type: string;
  label: string;
  default: unknown;
}

export interface VeluntPreset {
  key: string;
  name: string;
  category: string;
  parameters?: VeluntPresetParameter[];
  prompt_sample?: string;
}
