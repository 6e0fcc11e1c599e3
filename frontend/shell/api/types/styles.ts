// Styles, image models, aspect ratios and the style catalogue.

export interface StyleEntry {
  key: string;
  name: string;
  category: string;
  prompt_sample?: string;
  trigger_words?: string[] | string;
  strength?: number;
  thumbnail_url?: string;
}

export interface StyleCatalogue {
  styles: StyleEntry[];
  categories: string[];
}

export interface AspectRatio {
  key: string;
  width: number;
  height: number;
}

export interface ImageModel {
  key: string;
  name: string;
}

export interface CatalogueSampleImage {
  url: string;
  prompt?: string;
}

export interface CatalogueStyle {
  id: number | string;
  name: string;
  creator?: string;
  downloads?: number;
  rating?: number;
  size_mb?: number;
  base_model?: string;
  thumbnail_url?: string;
  nsfw?: boolean;
  installed?: boolean;
  trigger_words?: string[];
  download_url: string;
  civitai_url?: string;
  sample_images?: CatalogueSampleImage[];
  description?: string;
  tags?: string[];
}

export interface CatalogueSearchPage {
  results: CatalogueStyle[];
  totalCount?: number;
  hasMore?: boolean;
  nextCursor?: string;
  error?: string;
}

export interface InstalledStyle {
  key: string;
  name: string;
  civitai_id?: number | string;
  strength: number;
  thumbnail_url?: string;
  size_mb?: number;
  base_model?: string;
  trigger_words?: string[];
  description?: string;
  prompt_sample?: string;
  civitai_url?: string;
}

export interface CatalogueDownload {
  download_url: string;
  name: string;
  trigger_words?: string[];
  strength?: number;
  civitai_id?: number | string;
  civitai_url?: string;
  base_model?: string;
  thumbnail_url?: string;
  sample_images?: CatalogueSampleImage[];
  description?: string;
}
