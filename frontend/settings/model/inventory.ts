// Pure rules of the model inventory and the missing-model batch.
import type { ModelEntry, ModelStatus, ModelTier } from '../../shell/api/types';

export const MODEL_TIERS: readonly ModelTier[] = ['starter', 'feature', 'style'];

export const MODEL_TIER_LABELS: Readonly<Record<ModelTier, string>> = {
  starter: 'Starter Pack',
  feature: 'Feature Models',
  style: 'Style LoRAs',
};

/** Megabytes as shown in the inventory: a decimal gigabyte from 1000 up. */
export function formatSize(mb: number): string {
  return mb >= 1000 ? `${(mb / 1000).toFixed(1)} GB` : `${mb} MB`;
}

export interface TierGroup {
  tier: ModelTier;
  label: string;
  stats?: string;
  models: ModelEntry[];
}

export function groupByTier(status: ModelStatus): TierGroup[] {
  return MODEL_TIERS.flatMap((tier) => {
    const models = status.models.filter((model) => model.tier === tier);
    if (models.length === 0) return [];
    const summary = status.tiers?.[tier];
    const stats = summary
      ? `${summary.installed}/${summary.total} installed (${formatSize(summary.installed_mb)} / ${formatSize(summary.total_mb)})`
      : undefined;
    return [{ tier, label: MODEL_TIER_LABELS[tier], stats, models }];
  });
}

export function missingModelsLabel(count: number): string {
  return `Download ${count} Missing Model${count > 1 ? 's' : ''}`;
}

export interface BatchCounters {
  total: number;
  completed: number;
  failed: number;
}

/** The progress line and whether the batch has finished; never counts past its total. */
export function batchProgress({ total, completed, failed }: BatchCounters): { line: string; finished: boolean } {
  const done = Math.min(completed + failed, total);
  const failedPart = failed > 0 ? ` (${Math.min(failed, total)} failed)` : '';
  return { line: `Downloading models: ${done} / ${total} complete${failedPart}`, finished: done >= total };
}
