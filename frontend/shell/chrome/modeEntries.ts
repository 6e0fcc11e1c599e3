import type { ComponentType } from 'react';
import type { ModeCategory, StudioMode } from '../api/types';
import {
  AnimateIcon,
  CharactersIcon,
  EnhanceIcon,
  GalleryIcon,
  ImagineIcon,
  RetextureIcon,
  RetouchIcon,
  SoundIcon,
  StoryboardIcon,
  StylesIcon,
  type IconProps,
} from './icons';

export interface RailEntry {
  mode: StudioMode;
  labelKey: string;
  icon: ComponentType<IconProps>;
}

export const RAIL_GROUPS: readonly (readonly RailEntry[])[] = [
  [
    { mode: 'image', labelKey: 'nav.imagine', icon: ImagineIcon },
    { mode: 'video', labelKey: 'nav.animate', icon: AnimateIcon },
    { mode: 'velunt', labelKey: 'nav.retexture', icon: RetextureIcon },
  ],
  [
    { mode: 'brisquel', labelKey: 'nav.retouch', icon: RetouchIcon },
    { mode: 'harnoval', labelKey: 'nav.sound', icon: SoundIcon },
    { mode: 'quimbel', labelKey: 'nav.enhance', icon: EnhanceIcon },
  ],
  [
    { mode: 'orbek', labelKey: 'nav.storyboard', icon: StoryboardIcon },
    { mode: 'styles', labelKey: 'nav.styles', icon: StylesIcon },
    { mode: 'characters', labelKey: 'nav.characters', icon: CharactersIcon },
    { mode: 'gallery', labelKey: 'nav.gallery', icon: GalleryIcon },
  ],
];

export interface LandingCard extends RailEntry {
  descriptionKey: string;
}

export interface LandingGroup {
  category: ModeCategory;
  titleKey: string;
  cards: readonly LandingCard[];
}

export const LANDING_GROUPS: readonly LandingGroup[] = [
  {
    category: 'make',
    titleKey: 'landing.group.make',
    cards: [
      { mode: 'image', labelKey: 'nav.imagine', descriptionKey: 'landing.card.imagine.desc', icon: ImagineIcon },
      { mode: 'video', labelKey: 'nav.animate', descriptionKey: 'landing.card.animate.desc', icon: AnimateIcon },
      { mode: 'velunt', labelKey: 'nav.retexture', descriptionKey: 'landing.card.retexture.desc', icon: RetextureIcon },
    ],
  },
  {
    category: 'refine',
    titleKey: 'landing.group.refine',
    cards: [
      { mode: 'brisquel', labelKey: 'nav.retouch', descriptionKey: 'landing.card.retouch.desc', icon: RetouchIcon },
      { mode: 'harnoval', labelKey: 'context.soundStudio', descriptionKey: 'landing.card.sound.desc', icon: SoundIcon },
      { mode: 'quimbel', labelKey: 'nav.enhance', descriptionKey: 'landing.card.enhance.desc', icon: EnhanceIcon },
    ],
  },
  {
    category: 'produce',
    titleKey: 'landing.group.produce',
    cards: [
      { mode: 'orbek', labelKey: 'nav.storyboard', descriptionKey: 'landing.card.storyboard.desc', icon: StoryboardIcon },
      { mode: 'styles', labelKey: 'nav.styles', descriptionKey: 'landing.card.styles.desc', icon: StylesIcon },
      { mode: 'characters', labelKey: 'nav.characters', descriptionKey: 'landing.card.characters.desc', icon: CharactersIcon },
      { mode: 'gallery', labelKey: 'nav.gallery', descriptionKey: 'landing.card.gallery.desc', icon: GalleryIcon },
    ],
  },
];
