// Server health, settings, the console and the model inventory.

export interface ConsoleLine {
  level: string;
  message: string;
}

/**
 * GET /app-status. `records_lost`: why some records are gone (a damaged records database at a
 * start), else null; said at every start until POST /app-status/records-lost/shown.
 */
export interface AppStatus {
  ready: boolean;
  records_lost?: string | null;
}

export interface GpuStatus {
  temp_c: number | null;
  vram_used_gb: number | null;
  vram_total_gb: number | null;
}

export interface DependencyCheck {
  name: string;
  version: string;
  status: 'ok' | 'warn' | 'error';
  detail: string;
}

export interface VramFlushResult {
  before_gb: number;
  after_gb: number;
}

export interface ServerSettings {
  output_dir: string;
}

export type ModelTier = 'starter' | 'feature' | 'style';

export interface ModelEntry {
  key: string;
  display_name: string;
  tier: ModelTier;
  installed: boolean;
  size_mb: number;
}

export interface ModelTierSummary {
  installed: number;
  total: number;
  installed_mb: number;
  total_mb: number;
}

export interface ModelStatus {
  models: ModelEntry[];
  tiers: Partial<Record<ModelTier, ModelTierSummary>>;
  downloading?: string[];
}
