// The studio's modes and the extra modes a queue item may carry.

export type StudioMode =
  'image' | 'video' | 'velunt' | 'brisquel' | 'harnoval' | 'quimbel' | 'orbek' | 'styles' | 'characters' | 'gallery' | 'fiskarel';

export type ModeCategory = 'make' | 'refine' | 'produce';

export type QueueItemMode = StudioMode | 'quimbel_upscale' | 'quimbel_interp' | 'lofte_edit';
